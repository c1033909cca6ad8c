// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// How many jobs run at once when the command line does not say.

#include <QStringList>
#include <cstdint>

// The memory one job on a skin of this many pixels takes at its peak: the 24-bit skin (4 bytes
// a pixel as stored), its 8-bit copy (1 byte) and the colour census (two lists of colour and
// count, 16 bytes a pixel when every pixel has a colour of its own), and the fixed tables of
// the census and of the painted colours.
std::int64_t estimatedJobBytes(std::int64_t pixels);

// The pixels of the largest of the skins, from their files' headers; a file that cannot be
// read counts as none (its job fails when it runs).
std::int64_t largestSkinPixels(const QStringList& skins);

// The machine's physical memory in bytes; 0 when the system does not say.
std::int64_t physicalMemoryBytes();

// One job per usable core, no more than there are jobs, and no more than keep the estimated
// peak of that many jobs on the largest skin under half of `memory` (when known); at least 1.
// Then as few as end the jobs in the same number of rounds.
int defaultParallelJobs(int jobs, std::int64_t largestSkinPixels, int cores, std::int64_t memory);

// The cores each of `parallelJobs` jobs running at once shares its pixel work out to: the usable
// cores divided between them, so that together they never start more threads than there are
// cores (at least 1 each, when there are more jobs than cores).
int coresPerJob(int parallelJobs, int cores);
