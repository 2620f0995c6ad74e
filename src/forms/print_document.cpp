/*
 * Measures, fits, records and paints the texts and lines of printed pages. Callers place items in
 * millimetres; a RecordedPage packs them into small fixed-size records, and PrintDocument::paint
 * turns them back into device coordinates. Measuring and painting share one unhinted font at 1200
 * dots per inch, which is what lets a width computed by fitToWidth hold on paper. Texts refer to
 * fonts by an index into the document's list, so that list must outlive the pages recorded with
 * it.
 */
#include "forms/print_document.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace forms {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kFineDotsPerInch = 1200;
constexpr double kPointsPerInch = 72;
constexpr double kStretchUnit = 10000;  // a stretch is kept in ten-thousandths
// The same value as kStretchUnit but as the stored integer type, so that paint can test for an
// unstretched text exactly, without comparing fractions.
constexpr std::uint16_t kAsDrawn = 10000;
constexpr double kKeptApart = 1;   // millimetres left free after a text narrowed or cut, about a blank
constexpr QChar kCutMark(0x2026);  // "…", which Windows-1252 holds as well

double mm(float value) {
    return static_cast<double>(value);
}

QFont qtFont(const PrintFont& font) {
    QFont f(printFamily(font.name));
    f.setPointSizeF(font.size > 0 ? font.size : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

// The font in dots of a fine resolution (a whole number of them, as fonts are sized), unhinted: texts
// are measured and painted in it alike, so that a text measured to fit a width is printed within it
// on any device.
QFont fineFont(const PrintFont& font) {
    QFont f = qtFont(font);
    // The pixel size replaces the point size set by qtFont: 10 points give 10 * 1200 / 72 = 166.7,
    // rounded to 167 dots. A size of zero or less counts as 1 point.
    f.setPixelSize(std::max(1, qRound((font.size > 0 ? font.size : 1) * kFineDotsPerInch / kPointsPerInch)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

class Measure {
  public:
    explicit Measure(const PrintFont& font) : m_metrics(fineFont(font)) {}
    double width(const QString& text) const {
        return m_metrics.horizontalAdvance(text) * kMillimetresPerInch / kFineDotsPerInch;
    }

  private:
    QFontMetricsF m_metrics;
};

}  // namespace

double printedWidth(const QString& text, const PrintFont& font) {
    return Measure(font).width(text);
}

// Example with a 10 point font and a width of 50 mm: the room is 49 mm and the narrowest stretch 5
// / 10 = 0.5. A text 60 mm wide gets 49 / 60, kept as 0.8166. One of 120 mm would need 0.4083, so
// it is cut until text and mark together measure at most 98 mm unstretched.
FittedText fitToWidth(const QString& text, const PrintFont& font, double width) {
    const Measure measure(font);
    const double natural = measure.width(text);
    if (natural <= width) {
        return {text, 1};
    }
    const double room = std::max(0.0, width - kKeptApart);
    const double size = font.size > 0 ? font.size : 1;
    // Rounded up so the letters never get narrower than the limit, while the stretch below is
    // rounded down so the text never exceeds the room. Fonts of 5 points or less give 1 here:
    // their texts are cut without being narrowed.
    const double narrowest =
        std::ceil(std::min(1.0, kNarrowestPrintPoints / size) * kStretchUnit) / kStretchUnit;
    const double stretch = std::floor(room / natural * kStretchUnit) / kStretchUnit;
    if (stretch >= narrowest) {
        return {text, stretch};
    }
    // The widest start that fits with the mark in the narrowest letters: widths grow with the length.
    const QString mark(kCutMark);
    const auto fits = [&](qsizetype length) {
        return measure.width(text.left(length) + mark) * narrowest <= room;
    };
    // Not even the mark has room. The empty text returned here is later ignored by addText.
    if (!fits(0)) {
        return {QString(), narrowest};
    }
    // Binary search: a start of `fitting` characters fits with the mark, one of `wider` does not.
    // The whole text is known not to fit, since it needed a stretch below the narrowest. With 10
    // characters of which 7 fit, the middles tried are 5, 7 and 8, ending at 7.
    qsizetype fitting = 0;
    qsizetype wider = text.size();
    while (wider - fitting > 1) {
        const qsizetype mid = (fitting + wider) / 2;
        if (fits(mid)) {
            fitting = mid;
        } else {
            wider = mid;
        }
    }
    // A cut between the two halves of a surrogate pair would leave half a character, so the whole
    // pair goes.
    if (fitting > 0 && text.at(fitting - 1).isHighSurrogate()) {
        --fitting;
    }
    // Blanks before the cut are dropped so that the mark follows the last word directly.
    while (fitting > 0 && text.at(fitting - 1).isSpace()) {
        --fitting;
    }
    return {text.left(fitting) + mark, narrowest};
}

QString printFamily(const QString& name) {
    // Case and outer blanks do not matter for the match; a name not listed here is returned
    // trimmed but otherwise as given.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("arial") || key == QLatin1String("helvetica")) {
        return QStringLiteral("Liberation Sans");
    }
    if (key == QLatin1String("times new roman") || key == QLatin1String("times")) {
        return QStringLiteral("Liberation Serif");
    }
    if (key == QLatin1String("courier new") || key == QLatin1String("courier")) {
        return QStringLiteral("Liberation Mono");
    }
    return name.trimmed();
}

void RecordedPage::addText(double row, double col, const QString& text, std::uint8_t font, PrintAlign align,
                           double width, double stretch) {
    if (text.isEmpty()) {
        return;
    }
    // The length is stored in 16 bits and counts UTF-8 bytes, not characters, so the limit of
    // 65535 applies to bytes.
    std::string utf8 = text.toStdString();
    if (utf8.size() > 0xFFFF) {
        utf8.resize(0xFFFF);
    }
    // The offset is the buffer's size before this text is appended, so the record has to be made
    // before m_chars grows. A width of 50 mm is stored as 5000 and a stretch of 0.8166 as 8166;
    // widths above 655.35 mm are held at that limit.
    m_texts.push_back(
        Text{static_cast<float>(row), static_cast<float>(col), static_cast<std::uint32_t>(m_chars.size()),
             static_cast<std::uint16_t>(utf8.size()), font, align,
             static_cast<std::uint16_t>(std::clamp(qRound(width * 100), 0, 0xFFFF)),
             static_cast<std::uint16_t>(std::clamp(qRound(stretch * kStretchUnit), 1, 0xFFFF))});
    m_chars += utf8;
}

void RecordedPage::addLine(double row, double fromCol, double toCol, double pen) {
    m_lines.push_back(Line{static_cast<float>(row), static_cast<float>(fromCol), static_cast<float>(toCol),
                           static_cast<float>(pen)});
}

void RecordedPage::squeeze() {
    m_texts.shrink_to_fit();
    m_lines.shrink_to_fit();
    m_chars.shrink_to_fit();
}

// Counts capacity rather than size, so the figure includes spare room until squeeze() has given it
// back.
std::size_t RecordedPage::bytes() const {
    return sizeof(*this) + m_texts.capacity() * sizeof(Text) + m_lines.capacity() * sizeof(Line) +
           m_chars.capacity();
}

QString RecordedPage::textOf(const Text& text) const {
    return QString::fromUtf8(m_chars.data() + text.offset, text.length);
}

// The reference holds until the next newPage() or dropPages(): the vector may move its pages when
// it grows.
RecordedPage& PrintDocument::newPage() {
    return m_pages.emplace_back();
}

void PrintDocument::dropPages() {
    m_pages.clear();
    // clear() alone would keep the vector's own storage. Page numbers start again from 0
    // afterwards.
    m_pages.shrink_to_fit();
}

// Equal fonts share one index, found by a linear search. Indexes run from 0 to 255 to fit the byte
// in each text record; the 257th different font throws.
std::uint8_t PrintDocument::fontIndex(const PrintFont& font) {
    const auto found = std::find(m_fonts.begin(), m_fonts.end(), font);
    if (found != m_fonts.end()) {
        return static_cast<std::uint8_t>(found - m_fonts.begin());
    }
    if (m_fonts.size() > 0xFF) {
        throw std::length_error("a print document takes at most 256 fonts");
    }
    m_fonts.push_back(font);
    return static_cast<std::uint8_t>(m_fonts.size() - 1);
}

std::vector<PrintedText> PrintDocument::texts(int index) const {
    const RecordedPage& p = page(index);
    std::vector<PrintedText> out;
    out.reserve(p.texts().size());
    for (const RecordedPage::Text& t : p.texts()) {
        out.push_back(PrintedText{t.row, t.col, p.textOf(t), font(t.font), t.align, t.width / 100.0,
                                  t.stretch / kStretchUnit});
    }
    return out;
}

std::vector<PrintedLine> PrintDocument::lines(int index) const {
    std::vector<PrintedLine> out;
    for (const RecordedPage::Line& l : page(index).lines()) {
        out.push_back(PrintedLine{l.row, l.fromCol, l.toCol, l.pen});
    }
    return out;
}

std::size_t PrintDocument::bytes() const {
    std::size_t total = m_pages.capacity() * sizeof(RecordedPage);
    for (const RecordedPage& p : m_pages) {
        // Each page's bytes() includes the page object itself, which the vector's capacity above
        // has already counted.
        total += p.bytes() - sizeof(RecordedPage);
    }
    return total;
}

void PrintDocument::paint(QPainter& painter, int index) const {
    const RecordedPage& p = page(index);
    QPaintDevice* device = painter.device();
    const double dotsX = device->logicalDpiX() / kMillimetresPerInch;
    const double dotsY = device->logicalDpiY() / kMillimetresPerInch;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Lines are drawn first, in the device's own dots; the scale set further down applies to the
    // texts alone.
    for (const RecordedPage::Line& l : p.lines()) {
        QPen pen(Qt::black);
        // At least one dot wide, so thin lines stay visible on coarse devices: 0.1 mm is 1.18 dots
        // at 300 dots per inch but 0.38 at 96, which becomes 1.
        pen.setWidthF(std::max(mm(l.pen) * dotsY, 1.0));
        // A flat cap ends the line exactly at its columns; a square or round one would add half
        // the pen width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(mm(l.fromCol) * dotsX, mm(l.row) * dotsY),
                         QPointF(mm(l.toCol) * dotsX, mm(l.row) * dotsY));
    }

    // Texts in the fine resolution's dots, as they were measured.
    painter.setPen(Qt::black);
    // On a 300 dots per inch device the scale is 0.25: a column of 25.4 mm is 1200 fine dots and
    // lands on device dot 300.
    painter.scale(device->logicalDpiX() / kFineDotsPerInch, device->logicalDpiY() / kFineDotsPerInch);
    const double fine = kFineDotsPerInch / kMillimetresPerInch;
    // No font index is -1, so the first text sets the font. Later texts set it again just when
    // their index differs from the one before.
    int current = -1;
    QFontMetricsF metrics{QFont()};
    for (const RecordedPage::Text& t : p.texts()) {
        if (t.font != current) {
            current = t.font;
            const QFont f = fineFont(font(t.font));
            painter.setFont(f);
            metrics = QFontMetricsF(f);
        }
        const QString text = p.textOf(t);
        const double stretch = t.stretch / kStretchUnit;
        double x = mm(t.col) * fine;
        if (t.align == PrintAlign::Right) {
            // The width taken off is the stretched one, as printed; with the natural width a
            // narrowed text would end short of its column.
            x -= metrics.horizontalAdvance(text) * stretch;
        } else if (t.align == PrintAlign::Center) {
            x -= metrics.horizontalAdvance(text) * stretch / 2;
        }
        // The row is the top of the text.
        const QPointF at(x, mm(t.row) * fine + metrics.ascent());
        if (t.stretch == kAsDrawn) {
            painter.drawText(at, text);
        } else {
            // Narrower letters: the text drawn in a space squeezed sideways from its start.
            const QTransform plain = painter.transform();
            // Moving the origin to the text's start before scaling keeps that start in place. The
            // saved transform is put back because the next text's position is computed without
            // this shift and squeeze.
            painter.translate(at);
            painter.scale(stretch, 1);
            painter.drawText(QPointF(0, 0), text);
            painter.setTransform(plain);
        }
    }
    painter.restore();
}

}  // namespace forms
