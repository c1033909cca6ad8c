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

// One job per usable core, no more than there are jobs, and no more than keep the estimated
// peak of that many jobs on the largest skin under half of `memory` (when known); at least 1.
// Then as few as end the jobs in the same number of rounds.
int defaultParallelJobs(int jobs, std::int64_t largestSkinPixels, int cores, std::int64_t memory);

// The pixels of a skin, from its file's header; 0 when it cannot be read (its job fails when it
// runs).
std::int64_t skinPixels(const QString& skin);

// The usable cores, dealt out to the jobs as they start and given back as they end. A starting
// job gets an even share of the cores no running job holds, shared among the places that jobs
// can still take beside it, and keeps as many as its skin's work shares out to: so the jobs
// running at once never hold more cores than there are (each holds at least one, when there
// are more jobs at once than cores), and the last jobs of a squadron get the cores the first
// ones gave back. Used by one thread at a time.
class CoreShare {
public:
    CoreShare(int cores, int parallelJobs, int jobs);

    // The cores of a job starting now on a skin of this many pixels.
    int take(std::int64_t pixels);
    void giveBack(int cores);

private:
    int free_;       // the cores no running job holds
    int openPlaces_; // the jobs that may start beside the running ones
    int notStarted_; // the jobs not yet started
};
