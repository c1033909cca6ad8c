// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

#include <QImage>
#include <memory>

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

// While one lives on a thread, the memory of every large image newImage made there is kept
// when the image is freed (on any thread), and the thread's next large image takes the
// smallest kept block it fits in: a thread that saves one skin after another pays its fresh
// pages (their zeroing by the system, and the search for free huge pages) once instead of for
// every skin. An image that fits none gives every kept block back first, so the thread holds
// no more than its largest images at once did. Its end gives back what is kept; images still
// alive then go back to the system when freed.
class TKeptImageMemory {
public:
    TKeptImageMemory();
    ~TKeptImageMemory();
    TKeptImageMemory(const TKeptImageMemory&) = delete;
    TKeptImageMemory& operator=(const TKeptImageMemory&) = delete;

    struct Blocks;

private:
    std::shared_ptr<Blocks> blocks_;
    const std::shared_ptr<Blocks>* previous_; // the blocks of a keeper this one stands in for
};
