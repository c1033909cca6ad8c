// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "BatchProgram.h"
#include "batch/JobSettings.h"
#include "support/BmpFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// gorvik-batch's exit status and first words for command lines of each kind: 2 when nothing
// is done because of the command line or what it names, 1 when a job fails or the answer to
// --help or --version cannot be written, 0 when everything is done.

namespace {

// Runs gorvik-batch on a table of command lines and compares its exit status and the start of what
// it prints with the values in each row. The fixture fills a temporary folder with small bitmaps
// and CSV files, and the program runs in that folder, so rows name their files by relative path.
// The rows are built from shared argument lists, and the row's status decides which stream is read
// and whether leftover output files are looked for. A separate test at the end calls the
// panel-line colour parser directly, without starting the program.
struct Case {
    const char* name;
    QStringList arguments;
    int status;
    const char* said; // the start of standard error, or of standard output for status 0
    // Rows that read "--jobs -" put their CSV text here. A row that only needs outputFile still
    // has to give {} in this place, as the full-disk rows do.
    QByteArray input = {};
    const char* outputFile = nullptr; // standard output goes there
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then show the row's name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ExitStatusTest : public ::testing::TestWithParam<Case> {
protected:
    // A failed ASSERT here ends the set-up and GoogleTest skips the test body, so no row runs
    // against missing files.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBmp24(path("mark.bmp"), 8, 5, [](int x, int y) {
            return x + y == 0 ? TColor(0x00FF00FF) : TColor::fromRgb(30 * x, 40 * y, 200);
        });
        // At 40 x 30 the last pixel is 39,29, which is the far corner in kCorners.
        writeBmp24(path("pilot.bmp"), 40, 30, patternColor);
        // Has no mark, from or to column, so those must come from the command line; the rows that
        // leave one out depend on this.
        ASSERT_TRUE(writeBytes(path("squadron.csv"), "skin,count\npilot.bmp,2\n"));
        ASSERT_TRUE(writeBytes(path("wings.csv"), "skin,count,wings\npilot.bmp,2,3\n"));
        ASSERT_TRUE(writeBytes(path("badline.csv"), "skin,count,output\npilot.bmp,2x,\n"
                                                    "pilot.bmp,2,\n"));
        ASSERT_TRUE(writeBytes(path("devices.csv"), "skin,count,output\npilot.bmp,2,/dev/null\n"));
        // A plain file used as a parent folder: making "afile/marked" fails with "Not a
        // directory".
        ASSERT_TRUE(writeBytes(path("afile"), "a file"));
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // GoogleTest builds a new fixture for each row, so files written by one row are not there for
    // the next.
    QTemporaryDir dir;
};

const QStringList kMark{"--mark", "mark.bmp"};
const QStringList kCorners{"--from", "1,1", "--to", "39,29"};
// Built from the two lists above, so it must stay below them: globals in one source file are
// initialised in order.
const QStringList kSkin = kMark + kCorners + QStringList{"--count", "2", "pilot.bmp"};

TEST_P(ExitStatusTest, StatusAndMessage) {
    const Case& c = GetParam();
    BatchStreams streams{c.input, c.outputFile ? QLatin1String(c.outputFile) : QString()};
    const BatchRun batch = runBatchProgram(c.arguments, dir.path(), {}, streams);
    EXPECT_EQ(batch.status, c.status) << batch.errors.toStdString();
    // A successful run that prints nothing falls back to standard error, as does one whose
    // standard output went to a file.
    const QString& said = c.status == 0 && c.outputFile == nullptr && !batch.output.isEmpty()
                              ? batch.output
                              : batch.errors;
    const QString expected = QString::fromUtf8(c.said);
    // Only the beginning is compared, so "gorvik-batch " accepts whatever version follows. An
    // empty expected text matches anything, leaving the status as the check.
    EXPECT_EQ(said.left(expected.size()).toStdString(), expected.toStdString())
        << said.toStdString();
    // Nothing is written where the command line is at fault.
    if (c.status == 2) {
        // The listing covers the top folder only, and the fixture's own mark.bmp and pilot.bmp
        // match none of the patterns.
        EXPECT_EQ(QDir(dir.path()).entryList({"*_marked.bmp", "*.bmp.bmp", "marked"}),
                  QStringList());
    }
}

// The row names become test names, so they must be unique and free of spaces and punctuation. A
// device as output gives 2 when named by --output but 1 when named in a jobs file, where it fails
// that job.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ExitStatusTest,
    ::testing::Values(
        Case{"ShortHelp", {"-h"}, 0, "Usage: gorvik-batch"},
        Case{"ShortVersion", {"-V"}, 0, "gorvik-batch "},
        Case{"HelpToAFullDisk",
             {"--help"},
             1,
             "gorvik-batch: cannot write the help to standard output: No space left on device",
             {},
             "/dev/full"},
        Case{"VersionToAFullDisk",
             {"-V"},
             1,
             "gorvik-batch: cannot write the version to standard output: No space left",
             {},
             "/dev/full"},
        Case{"JobsFileMissing", kMark + kCorners + QStringList{"--jobs", "missing.csv"}, 2,
             "gorvik-batch: Cannot open file \"missing.csv\". No such file or directory"},
        Case{"JobsFileAFolder", kMark + kCorners + QStringList{"--jobs", "."}, 2,
             "gorvik-batch: File \".\" is not a regular file"},
        Case{"UnknownColumn", kMark + kCorners + QStringList{"--jobs", "wings.csv"}, 2,
             "gorvik-batch: wings.csv: line 1: unknown column \"wings\""},
        Case{"MarkGivenNowhere", kCorners + QStringList{"--jobs", "squadron.csv"}, 2,
             "gorvik-batch: no mark given: neither --mark nor a mark column in squadron.csv"},
        Case{"SelectionGivenNowhere",
             kMark + QStringList{"--from", "1,1", "--jobs", "squadron.csv"}, 2,
             "gorvik-batch: no selection given: neither --from and --to nor from and to columns"},
        Case{"JobsFromStandardInput", kMark + kCorners + QStringList{"--jobs", "-"}, 0,
             "[1/1] pilot.bmp -> pilot_marked.bmp: 2 marks", "skin,count\npilot.bmp,2\n"},
        Case{"JobsFromStandardInputUnknownColumn", kMark + kCorners + QStringList{"--jobs", "-"}, 2,
             "gorvik-batch: stdin: line 1: unknown column \"wings\"", "skin,wings\n"},
        Case{"ALineFails",
             kMark + kCorners + QStringList{"--jobs", "badline.csv", "--suffix", "_x"}, 1,
             "badline.csv:2: pilot.bmp: count: \"2x\" is not a number of marks"},
        Case{"SkinFromStandardInput", kMark + kCorners + QStringList{"--count", "2", "-"}, 2,
             "gorvik-batch: a skin is read from a file, not from standard input (\"-\")"},
        Case{"MarkFromStandardInput",
             kCorners + QStringList{"--mark", "-", "--count", "2", "pilot.bmp"}, 2,
             "gorvik-batch: --mark: a mark is read from a file, not from standard input"},
        Case{"OutputToStandardOutput", kSkin + QStringList{"--output", "-"}, 2,
             "gorvik-batch: --output: a skin is written to a file, not to standard output"},
        Case{"OutputADevice", kSkin + QStringList{"--output", "/dev/stdout"}, 2,
             "gorvik-batch: --output \"/dev/stdout\" lies in /dev, among the system's devices"},
        Case{"OutputFolderOfTheKernel",
             kSkin + QStringList{"--out-dir", "/proc/marked", "--dry-run"}, 2,
             "gorvik-batch: --out-dir: \"/proc/marked\" lies in /proc"},
        Case{"OutputFolderUnmade", kSkin + QStringList{"--out-dir", "afile/marked"}, 2,
             "gorvik-batch: --out-dir: cannot make the folder \"afile/marked\": Not a directory"},
        Case{"JobOutputADevice", kMark + kCorners + QStringList{"--jobs", "devices.csv"}, 1,
             "devices.csv:2: pilot.bmp: the output \"/dev/null.bmp\" lies in /dev"},
        Case{"PanelLineAsPaintersCopyIt", kSkin + QStringList{"--panel-line", "#408020", "--quiet"},
             0, ""}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// "#RRGGBB" is the colour "RRGGBB": red, green, blue, the colour value 0x00BBGGRR.
TEST(PanelLine, TakesTheColourAsPaintingProgramsCopyIt) {
    // FF8000 has red FF in the low byte, green 80 above it and blue 00, hence 0x000080FF. The "#"
    // is optional and the digits may be in either case.
    for (const char* text : {"FF8000", "#FF8000", "#ff8000"})
        EXPECT_EQ(panelLineOf(QLatin1String(text)), TColor(0x000080FF)) << text;
    // Five digits, a second "#", a space on either side of the digits and a "0x" prefix are each
    // refused; nothing is trimmed or padded.
    for (const char* text : {"#FF800", "##FF8000", "# FF8000", "0xFF8000", "#FF8000 "})
        EXPECT_FALSE(panelLineOf(QLatin1String(text))) << text;
}

} // namespace
