// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#pragma once

// The perceptual palette: 256 colours chosen to stand for the whole skin as the eye sees it,
// where the frequency palette takes the 256 most frequent colours. For a skin of many colours
// (weathering, soft camouflage, gradients) it keeps the picture far closer; the painted colours
// stay exact either way.

#include "imaging/Workers.h"
#include "imaging/census/pal.h"
#include "imaging/marks/PaintedColors.h"
#include "imaging/nearest/NearestPalette.h"
#include "platform/image/Color.h"

#include <memory>
#include <vector>

struct PerceptualPalette {
    // 256 entries. A census of at most 256 colours gives the frequency palette (its own
    // colours, in rank order, then the yellow filler). A larger one gives 256 distinct entries,
    // each the nearest of some of the skin's colours, ordered by the pixels each stands for,
    // most first (of equally used ones, the painted first).
    std::vector<TColor> colors;
    // The entry nearest to each colour of the census in the perceptual space; none when the
    // palette holds every colour of the census.
    std::unique_ptr<NearestTable> nearest;
};

// The palette of a census, built in these steps:
// 0. A census whose frequency palette holds 99 % of the pixels or more exactly (a few colours
//    past 256) keeps the colours of that palette; the steps 1 to 5 are left out.
// 1. The painted colours that the census holds (the first 128 in rank order) are entries as
//    they are, and stay so.
// 2. The census's colours are placed in the perceptual space, each weighed by its pixels; a
//    census of more than 2^18 colours is first gathered into the cells of 2 x 2 x 2 or
//    4 x 4 x 4 colours of the RGB cube that hold some, each cell at the weighted mean of its
//    colours.
// 3. The free entries are the boxes of a median cut: the box whose points are spread most
//    (weighted squared distances from its mean) is cut across its most spread axis where the
//    two halves are spread least, until there are as many boxes as free entries.
// 4. A few passes of weighted k-means move the free entries, the painted ones held in place; a
//    free entry that loses every point takes the point served worst instead.
// 5. A free entry whose cluster is held for a fifth or more by one exact colour of the skin
//    lying within a just-noticeable difference of the entry becomes that colour: flat decal
//    colours come out exact.
// 6. The nearest entry of every colour of the census is found exactly (a colour that is an
//    entry takes that entry, also where another entry shares its place); an entry that is a
//    repeat or the nearest of no colour is replaced by the colour served worst, and the search
//    done again, until no such entry is left or every colour is held exactly. Served worst:
//    the most pixels times the squared distance to the entry, then the colours whose entry
//    shares their place but is another colour, the most pixels first.
// Every painted colour the palette keeps, and every colour it holds, is written exactly.
// `workers` threads share the work; the result does not depend on their number.
PerceptualPalette perceptualPalette(const Tmakepalette& census, const PaintedColors& painted,
                                    Workers workers);
