// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BenchDesktop.h"
#include "GeneratedSkins.h"
#include "imaging/Workers.h"
#include "imaging/census/ColorScratch.h"
#include "imaging/nearest/NearestPalette.h"
#include "imaging/palette/PerceptualPalette.h"
#include "imaging/palette/RankedPalette.h"
#include "platform/desktop/Application.h"
#include "ui/Unit1.h"
#include "ui/palette.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// Every colour once in 4096 x 4096 pixels, in an order that spreads neighbours over the whole
// cube (an odd factor mixes the 2^24 values), as no cache would like: made once and kept.
const TBitmap& skin4096WithEveryColourShuffled() {
    static const TBitmap skin = [] {
        TBitmap bitmap;
        bitmap.setSize(4096, 4096);
        for (int y = 0; y < 4096; ++y)
            for (int x = 0; x < 4096; ++x)
                bitmap.setPixel(x, y,
                                TColor(static_cast<std::int32_t>(
                                    (std::uint32_t(y * 4096 + x) * 0x9E3779B1u) & 0xFFFFFF)));
        return bitmap;
    }();
    return skin;
}

// The 8-bit copy with the nearest colour of the ranked palette for every pixel. Argument 0: a
// table of its own for each copy, as a single save makes it (its pages fresh each time); 1: the
// table kept from copy to copy, as a batch job thread keeps it for its next skin.
void BM_NearestCopy(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    WorkerSet set;
    const Workers workers(workersWithAllCores(skin), set);
    const Tmakepalette census(skin, workers);
    TBitmap indexed;
    indexed.setPixelFormat(TPixelFormat::pf8bit);
    indexed.setPalette(rankedPalette(census));
    indexed.setSize(skin.width(), skin.height());
    ColorScratch scratch;
    ColorScratch* const kept = state.range(0) != 0 ? &scratch : nullptr;
    for (auto _ : state) {
        copyNearest(skin, census, indexed, workers, kept);
        benchmark::DoNotOptimize(indexed.image().constBits());
    }
}

// A main window and a palette window whose save dialog answers with a file in a folder of its
// own, the save run as the button runs it.
class SaveRun {
public:
    SaveRun() {
        desktop_.saveFile = dir_.filePath(QStringLiteral("saved.bmp"));
        Form1 = &form_;
        showpal = &palette_;
    }
    ~SaveRun() {
        showpal = nullptr;
        Form1 = nullptr;
    }

    EditorState& editor() { return form_.state; }

    // Saves, and tells the benchmark when the save failed.
    void save(benchmark::State& state, PaletteKind kind = PaletteKind::Frequent) {
        runHandler(desktop_, [this, kind] {
            if (kind == PaletteKind::Perceptual)
                form_.Saveperceptual1Click(form_.Saveperceptual1);
            else
                form_.savenewClick(form_.savenew);
        });
        if (!desktop_.message.isEmpty())
            state.SkipWithError(desktop_.message.toStdString().c_str());
    }

private:
    QTemporaryDir dir_;
    BenchDesktop desktop_;
    TForm1 form_{desktop_};
    Tshowpal palette_{desktop_};
};

// The perceptual palette alone, with the nearest entry of every colour of the census.
void BM_PerceptualPalette(benchmark::State& state, const TBitmap& (*skinOf)()) {
    const TBitmap& skin = skinOf();
    WorkerSet set;
    const Workers workers(workersWithAllCores(skin), set);
    const Tmakepalette census(skin, workers);
    for (auto _ : state)
        benchmark::DoNotOptimize(perceptualPalette(census, PaintedColors(), workers).colors);
}

// The whole save: census, palette, 8-bit copy, write, read back, second census.
void BM_Save(benchmark::State& state, const TBitmap& (*skinOf)(), PaletteKind kind) {
    SaveRun run;
    for (auto _ : state) {
        state.PauseTiming();
        run.editor().skin =
            std::make_unique<TBitmap>(skinOf()); // the save replaces the skin it saves
        state.ResumeTiming();
        run.save(state, kind);
    }
}

// The same after painting runs whose colours the save keeps: 8 of them on the skin, where the
// ranking must be searched for them, and 8 no longer there, so the search runs to its end.
void BM_SaveKeepingPaintedColours(benchmark::State& state, const TBitmap& (*skinOf)()) {
    SaveRun run;
    for (auto _ : state) {
        state.PauseTiming();
        run.editor().skin = std::make_unique<TBitmap>(skinOf());
        EditorState& editor = run.editor();
        editor.paintedcolors.clear();
        for (int i = 0; i < 8; ++i) {
            editor.paintedcolors.add(editor.skin->pixel(i * 97, editor.skin->height() - 1 - i));
            editor.paintedcolors.add(TColor(0x00FFFFFF - i)); // absent from the generated skins
        }
        state.ResumeTiming();
        run.save(state);
    }
}

BENCHMARK_CAPTURE(BM_NearestCopy, 1024, skin1024With50kColours)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearestCopy, 4096, skin4096With1MColours)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NearestCopy, every_colour_4096, skin4096WithEveryColourShuffled)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerceptualPalette, 1024, skin1024With50kColours)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerceptualPalette, 4096, skin4096With1MColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, 1024, skin1024With50kColours, PaletteKind::Frequent)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, 4096, skin4096With1MColours, PaletteKind::Frequent)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, perceptual_1024, skin1024With50kColours, PaletteKind::Perceptual)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, perceptual_4096, skin4096With1MColours, PaletteKind::Perceptual)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveKeepingPaintedColours, 4096, skin4096With1MColours)
    ->Unit(benchmark::kMillisecond);

// The skins the peer tools are timed on, read from the folder GORVIK_PEER_SKINS names: the
// load of the file and the whole save, as a user loads a skin and saves it.
void BM_PeerSkinSave(benchmark::State& state, const QString& file) {
    SaveRun run;
    for (auto _ : state) {
        run.editor().skin = std::make_unique<TBitmap>();
        run.editor().skin->loadFromFile(file);
        run.editor().skin->setPixelFormat(TPixelFormat::pf24bit);
        run.save(state);
    }
}

const bool peerSkinsRegistered = [] {
    const QDir folder(qEnvironmentVariable("GORVIK_PEER_SKINS"));
    if (qEnvironmentVariableIsEmpty("GORVIK_PEER_SKINS")) return false;
    for (const QString& name : folder.entryList({QStringLiteral("s*.bmp")}, QDir::Files))
        benchmark::RegisterBenchmark(("BM_PeerSkinSave/" + name).toStdString().c_str(),
                                     BM_PeerSkinSave, folder.filePath(name))
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
