#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace forms {

// A printed text's font: family name as the program names it ("Arial", "Times New Roman"), size in
// points.
struct PrintFont {
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const PrintFont& other) const = default;
};

// Left: the text starts at the column; Right: it ends there; Center: it is centred on it.
enum class PrintAlign : std::uint8_t { Left, Right, Center };

// A text of a page as tests and the preview read it; rows and columns in millimetres from the top
// and the left edge of the paper. A text printed within a width names it, and its letters' width
// against the font's (1: as the font draws them, less: narrower).
struct PrintedText {
    double row = 0;
    double col = 0;
    QString text;
    PrintFont font;
    PrintAlign align = PrintAlign::Left;
    double width = 0;  // 0: printed without a width to keep within
    double stretch = 1;
};

// A horizontal line from one column to another, pen width in millimetres.
struct PrintedLine {
    double row = 0;
    double fromCol = 0;
    double toCol = 0;
    double pen = 0;
};

// Printer set-up by the Windows printer settings' codes: orientation 1 portrait, 2 landscape;
// paper 9 A4, 1 Letter, 5 Legal, 8 A3; quality -1 draft, -2 low, -3 medium, -4 high or dots per inch.
struct PrintSetup {
    int orientation = 2;
    int paper = 9;
    int quality = -1;
};

// One page held compactly: fixed-size items and the texts' characters (UTF-8) in one buffer.
class RecordedPage {
  public:
    void addText(double row, double col, const QString& text, std::uint8_t font, PrintAlign align,
                 double width = 0, double stretch = 1);
    void addLine(double row, double fromCol, double toCol, double pen);
    void squeeze();  // gives back spare capacity once the page is complete
    std::size_t bytes() const;

    struct Text {
        float row;
        float col;
        std::uint32_t offset;
        std::uint16_t length;
        std::uint8_t font;
        PrintAlign align;
        std::uint16_t width;    // hundredths of a millimetre, 0: none
        std::uint16_t stretch;  // ten-thousandths: 10000 as the font draws it
    };
    struct Line {
        float row;
        float fromCol;
        float toCol;
        float pen;
    };
    const std::vector<Text>& texts() const { return m_texts; }
    const std::vector<Line>& lines() const { return m_lines; }
    QString textOf(const Text& text) const;

  private:
    std::vector<Text> m_texts;
    std::vector<Line> m_lines;
    std::string m_chars;
};

// A document's pages as recorded, with the fonts they use; paints any page on a painter whose
// device counts its coordinates from the paper's corner.
class PrintDocument {
  public:
    void setJobName(const QString& name) { m_jobName = name; }
    const QString& jobName() const { return m_jobName; }
    void setSetup(const PrintSetup& setup) { m_setup = setup; }
    const PrintSetup& setup() const { return m_setup; }

    RecordedPage& newPage();
    void dropPages();  // keeps the fonts: pages already painted are no longer needed
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const RecordedPage& page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    RecordedPage& lastPage() { return m_pages.back(); }

    std::uint8_t fontIndex(const PrintFont& font);  // at most 256 fonts a document
    const PrintFont& font(std::uint8_t index) const { return m_fonts.at(index); }

    std::vector<PrintedText> texts(int page) const;
    std::vector<PrintedLine> lines(int page) const;
    std::size_t bytes() const;  // memory held by the pages

    void paint(QPainter& painter, int page) const;

  private:
    QString m_jobName;
    PrintSetup m_setup;
    std::vector<PrintFont> m_fonts;
    std::vector<RecordedPage> m_pages;
};

// The width in millimetres of text printed in font.
double printedWidth(const QString& text, const PrintFont& font);

// The narrowest letters printed: those of a font of this size in points, still legible on paper.
constexpr double kNarrowestPrintPoints = 5;

// A text as it is printed within a width: its letters' width against the font's, and the text,
// which ends in "…" when it had to be cut.
struct FittedText {
    QString text;
    double stretch = 1;
};

// Text printed in font within width millimetres: as the font draws it when it fits; else narrower,
// just enough to end a little before the width (so that it keeps apart from what follows), but with
// letters no narrower than a kNarrowestPrintPoints font's; a text that does not fit even then is cut
// there and ends in "…".
FittedText fitToWidth(const QString& text, const PrintFont& font, double width);

// The family that draws a font the program names: the metric-compatible Liberation fonts stand in
// for "Arial", "Times New Roman" and "Courier New".
QString printFamily(const QString& name);

}  // namespace forms
