// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QImage>

// A new image of the given size and layout, null when the memory cannot be had, its pixels not
// yet set. A large image's memory is asked for in huge pages where the system offers them: a
// 4096 x 4096 skin then costs 32 page faults instead of 16,000, and faults are most of the cost
// of touching fresh memory.
QImage newImage(int width, int height, QImage::Format format);

// While one lives, newImage refuses every image of at least `bytes` bytes as if the memory could
// not be had, so a test can show how a shortage is met where it strikes. Not for use by two
// threads' tests at once.
class TImageMemoryRefusal {
public:
    explicit TImageMemoryRefusal(qsizetype bytes);
    ~TImageMemoryRefusal();
    TImageMemoryRefusal(const TImageMemoryRefusal&) = delete;
    TImageMemoryRefusal& operator=(const TImageMemoryRefusal&) = delete;

private:
    qsizetype previous_;
};
