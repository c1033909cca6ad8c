// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The gorvik developers
#include "ShownSkinFixture.h"
#include "imaging/marks/detail/MarkTransfer.h"
#include "support/Pixels.h"
#include "support/TestNames.h"

#include <climits>

// Input at the ends of its range, given through the window: selections whose far corner the
// captured mouse dragged to the largest or smallest coordinate, the largest counts, marks as
// large as the skin and larger. Each run ends at once and paints the marks the rows place,
// worked out here by hand; the rows themselves are covered by the painting tests.

namespace {

constexpr TColor kKey{0x00FF00FF};
const QString kCountError = QStringLiteral("error: non numerical value");
const QString kSetUpError = QStringLiteral("error: check if  mark file and skin file are "
                                           "correctly loaded, selection square is large enough");
constexpr QPoint kFar(INT_MAX, INT_MAX);
constexpr QPoint kNear(INT_MIN, INT_MIN);

// A mark without symmetry, its key colour at the top-left and on one diagonal.
TColor markColor(int x, int y) {
    if ((x == 0 && y == 0) || x == y) return kKey;
    return TColor::fromRgb((7 * x) & 0xFF, (255 - 5 * y) & 0xFF, 60);
}

// nx x ny top-left corners, dx and dy apart.
std::vector<QPoint> grid(int x0, int dx, int nx, int y0, int dy, int ny) {
    std::vector<QPoint> corners;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            corners.emplace_back(x0 + i * dx, y0 + j * dy);
    return corners;
}

struct ExtremeCase {
    const char* name;
    const char* markFile;
    int leftClicks;  // the skin moved right past the view's start
    QPoint bars;     // positions of the scroll bars
    QPoint from, to; // the press in the view, and the move and release with the button held
    bool reverse;
    std::vector<QPoint> outline; // view points that show the outline's pen after the release
    TColor pen;
    std::vector<QString> counts;
    std::vector<QPoint> marks; // top-left corners in skin coordinates
    QString message;           // empty: the run passes
};

// A case with one of its counts: each a test of its own, on a window of its own.
struct ExtremeRow {
    std::string name;
    ExtremeCase c;
    QString count;

    friend void PrintTo(const ExtremeRow& row, std::ostream* out) { *out << row.name; }
};

std::vector<ExtremeRow> rowsOf(const std::vector<ExtremeCase>& cases) {
    std::vector<ExtremeRow> rows;
    for (const ExtremeCase& c : cases)
        for (const QString& count : c.counts)
            rows.push_back({std::string(c.name) + ", count " + count.toStdString(), c, count});
    return rows;
}

class ExtremeInputTest : public ShownSkinFixture {
protected:
    void SetUp() override {
        ShownSkinFixture::SetUp();
        writeBmp24(path("mark.bmp"), 30, 15, markColor);
        writeBmp24(path("skin-sized.bmp"), 300, 200, markColor);
        writeBmp24(path("larger.bmp"), 400, 250, markColor);
    }

    void run(const ExtremeRow& row) {
        const ExtremeCase& c = row.c;
        const QString& count = row.count;
        dialogAnswer = path(c.markFile);
        QTest::mouseClick(Form1->loadkill, Qt::LeftButton);
        for (int i = 0; i < c.leftClicks; ++i)
            QTest::mouseClick(Form1->left, Qt::LeftButton);
        Form1->sb1->setValue(c.bars.x());
        Form1->sb2->setValue(c.bars.y());
        if (c.reverse) QTest::mouseClick(Form1->reverse, Qt::LeftButton);
        const TBitmap loaded(*Form1->state.skin);

        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, c.from);
        QTest::mouseMove(Form1->PaintBox1, c.to);
        // The zoom of a point far outside the view shows no view pixel.
        EXPECT_EQ(Form1->zoombox->displayedPixel(5, 5), clBlack);
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, c.to);
        EXPECT_EQ(std::tuple(Form1->state.selstart, Form1->state.selend, Form1->state.selfixed),
                  std::tuple(c.from, c.to, true));
        for (QPoint p : c.outline)
            EXPECT_EQ(Form1->PaintBox1->displayedPixel(p.x(), p.y()), c.pen)
                << p.x() << "," << p.y();

        Form1->kills->setText(count);
        QTest::mouseClick(Form1->paintkills, Qt::LeftButton);

        TBitmap expected(loaded);
        for (QPoint at : c.marks)
            transferMark(expected, at.x(), at.y(), *Form1->state.mark,
                         markOrientation(c.reverse, false), PanelLines{});
        EXPECT_EQ(pixelsOf(*Form1->state.skin), pixelsOf(expected));
        EXPECT_EQ(Form1->sb->panelText(1), c.message);
        if (c.message.isEmpty())
            EXPECT_EQ(pixelsOf(*Form1->state.undoskin), pixelsOf(loaded));
        else
            EXPECT_TRUE(Form1->state.undoskin->empty());
        EXPECT_TRUE(messages.empty());
    }
};

// 30 x 15 marks from a press at (10, 20) with the corner dragged to the largest point: a few
// marks make one row; the largest count fills the skin from the press on, the rows it needs
// being far fewer than the count. A drag up or left of the press selects nothing to paint.
const std::vector<QString> kLargest = {QStringLiteral("2147483647"), QStringLiteral("$7FFFFFFF"),
                                       QStringLiteral("x7FFFFFFF")};
const std::vector<ExtremeCase> kCornerAtTheEnd = {
    {"a few marks to the largest point",
     "mark.bmp",
     0,
     {},
     {10, 20},
     kFar,
     false,
     {{10, 20}, {424, 20}, {10, 368}},
     clLime,
     {QStringLiteral("7")},
     grid(10, 30, 7, 20, 15, 1),
     QString()},
    {"the largest count to the largest point",
     "mark.bmp",
     0,
     {},
     {10, 20},
     kFar,
     false,
     {{10, 20}, {424, 20}, {10, 368}},
     clLime,
     kLargest,
     grid(10, 30, 10, 20, 15, 12),
     QString()},
    {"the smallest count there",
     "mark.bmp",
     0,
     {},
     {10, 20},
     kFar,
     false,
     {},
     clLime,
     {QStringLiteral("-2147483648")},
     {},
     kCountError},
    // One mark to a row from the bottom up, the bottom at 2^31 - 1 + 100 in skin rows, past
    // 32 bits: the rows that land lie 2 apart from a multiple of 15.
    {"a column reversed from the largest row, scrolled",
     "mark.bmp",
     0,
     {0, 100},
     {100, 60},
     {131, INT_MAX},
     true,
     {{100, 60}, {130, 60}, {100, 368}, {130, 368}},
     clLime,
     kLargest,
     grid(101, 0, 1, -13, 15, 15),
     QString()},
    {"dragged to the smallest point",
     "mark.bmp",
     0,
     {},
     {200, 150},
     kNear,
     false,
     {{0, 149}, {199, 149}, {199, 0}},
     clRed,
     {QStringLiteral("2147483647")},
     {},
     kSetUpError},
    {"dragged to the largest column and the smallest row",
     "mark.bmp",
     0,
     {},
     {200, 150},
     {INT_MAX, INT_MIN},
     false,
     {{200, 149}, {424, 149}, {200, 0}},
     clRed,
     {QStringLiteral("2147483647")},
     {},
     kSetUpError},
};

class SelectionsWithACornerAtTheEndOfTheRange : public ExtremeInputTest,
                                                public testing::WithParamInterface<ExtremeRow> {};

TEST_P(SelectionsWithACornerAtTheEndOfTheRange, PaintTheMarksTheRowsPlace) {
    run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectionsWithACornerAtTheEndOfTheRange,
                         testing::ValuesIn(rowsOf(kCornerAtTheEnd)), RowName());

// A mark the size of the skin covers it from the press on (QTest takes a press at (0, 0) for
// one at the centre); a larger one, from a press left of the skin, is cut at both sides. The
// largest count adds only marks off the skin.
const std::vector<ExtremeCase> kLargeMarks = {
    {"as large as the skin",
     "skin-sized.bmp",
     0,
     {},
     {1, 1},
     kFar,
     false,
     {{1, 1}, {424, 1}, {1, 368}},
     clLime,
     {QStringLiteral("1"), QStringLiteral("2147483647")},
     {{1, 1}},
     QString()},
    // The skin starts at view column 150, so the press at 10 lies at skin column -140.
    {"larger than the skin",
     "larger.bmp",
     3,
     {},
     {10, 10},
     kFar,
     false,
     {{10, 10}, {424, 10}, {10, 368}},
     clLime,
     {QStringLiteral("2147483647")},
     {{-140, 10}, {260, 10}},
     QString()},
    {"larger than the skin, reversed from the largest point",
     "larger.bmp",
     3,
     {},
     {10, 10},
     kFar,
     true,
     {},
     clLime,
     {QStringLiteral("2147483647")},
     {},
     QString()},
    {"larger than the selection",
     "larger.bmp",
     0,
     {},
     {1, 1},
     {401, 401},
     false,
     {},
     clLime,
     {QStringLiteral("2147483647")},
     {},
     kSetUpError},
};

class MarksAsLargeAsTheSkinAndLarger : public ExtremeInputTest,
                                       public testing::WithParamInterface<ExtremeRow> {};

TEST_P(MarksAsLargeAsTheSkinAndLarger, PaintTheMarksTheRowsPlace) {
    run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, MarksAsLargeAsTheSkinAndLarger,
                         testing::ValuesIn(rowsOf(kLargeMarks)), RowName());

} // namespace
