/*
 * Builds and shows a modal About window and closes it again. WN_SOBRE settles the title, prepares
 * the window under the name kWindow, has build fill it with frames and labels at fixed positions,
 * and only then runs it. The texts come from makerData, one static record that the actions of the
 * two links read again when they are clicked. OK and Escape both end in WN_FECHASOBRE, which finds
 * the window by that same name, so no pointer to it is kept between calls.
 */
#include "funcoes/sobre.h"

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/modal_window.h"
#include "forms/push_button.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"

namespace funcoes {

namespace {

const QString kWindow = QStringLiteral("janelasobre");
// The pixel positions in build assume this 620 by 450 area: the last frame ends at 340 and the OK
// button takes 370 to 410.
constexpr int kWidth = 620;
constexpr int kHeight = 450;
const QColor kGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// A label that runs an action when clicked, with a pointing hand over it.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> action, QWidget* parent)
        : QLabel(text, parent), m_action(forms::userAction(this, std::move(action))) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so the rect test lets a user drop a click by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_action();
        }
        QLabel::mouseReleaseEvent(event);
    }

  private:
    std::function<void()> m_action;
};

QFont timesFont(int points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Times New Roman"), points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void colour(QLabel* label, const QColor& text) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, kGrey);
    label->setPalette(palette);
    // A child label paints its Window colour only with auto-fill on; without it the grey set above
    // would not be drawn by the label.
    label->setAutoFillBackground(true);
}

// Frames must be created before the labels they enclose: later siblings stack on top, and a frame
// above a link would take its clicks.
void addFrame(QWidget* w, const char* name, int top, int height) {
    auto* frame = new QFrame(w);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(5, top, kWidth - 15, height);
}

// A label of fixed size, or (width 0) sized to its text: the text's width, plus one blank when bold
// or italic, and its font size plus 12 pixels high (plus 16 from 14 points up).
QLabel* addLabel(QWidget* w, QLabel* label, const char* name, const QFont& font, const QColor& text, int left,
                 int top, int width = 0, int height = 0, Qt::Alignment align = Qt::AlignLeft) {
    label->setObjectName(QString::fromLatin1(name));
    // Plain text stops Qt from guessing at rich text, so angle brackets in a title show as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    colour(label, text);
    label->setAlignment(align | Qt::AlignVCenter);
    // Width 0 also replaces the height passed in: a 10-point font gives 22 pixels here and a
    // 14-point one 30, before the minimum below is applied.
    if (width == 0) {
        const QFontMetrics metrics(font);
        width = metrics.horizontalAdvance(label->text()) + 2;
        if (font.bold() || font.italic()) {
            width += metrics.horizontalAdvance(QLatin1Char(' '));
        }
        height = font.pointSize() + (font.pointSize() >= 14 ? 16 : 12);
    }
    // Never lower than the font's line: the glyphs are not cut.
    height = std::max(height, QFontMetrics(font).height());
    label->setGeometry(left, top, width, height);
    (void)w;
    return label;
}

QLabel* plainLabel(QWidget* w, const QString& text) {
    return new QLabel(text, w);
}

void build(QDialog* w, const QString& title) {
    const MakerData& maker = makerData();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, kGrey);
    w->setPalette(palette);
    w->setAutoFillBackground(true);

    addFrame(w, "frinforma", 5, 70);
    addLabel(w, plainLabel(w, maker.name), "lbinforma", timesFont(20, true, true), kRed, 10, 10, kWidth - 20,
             28, Qt::AlignHCenter);
    addLabel(w, plainLabel(w, title.trimmed()), "lbnomeprograma", timesFont(14, true), kBlue, 10, 43,
             kWidth - 20, 22, Qt::AlignHCenter);

    addFrame(w, "frdireitos", 80, 25);
    const QString year = QString::number(platform::clock().today().year());
    // rightsBeforeYear ends in a blank, so the year can follow directly.
    addLabel(w, plainLabel(w, maker.rightsBeforeYear + year), "lbdireitos", timesFont(10), kBlack, 15, 85);

    addFrame(w, "frdadosempresa", 110, 95);
    const QFont ten = timesFont(10);
    QFont link = ten;
    link.setUnderline(true);
    const auto right = Qt::AlignRight;
    addLabel(w, plainLabel(w, QStringLiteral("E-Mail")), "lbemailsobre", ten, kBlack, 10, 115, 50, 20, right);
    // The label shows the e-mail address but the click opens contactPage; the lambda captures
    // nothing, so it depends on no local of build.
    addLabel(w,
             new LinkLabel(
                 maker.email, [] { platform::desktopOpener().open(makerData().contactPage); }, w),
             "txemailsobre", link, kBlue, 65, 115);
    addLabel(w, plainLabel(w, QStringLiteral("Site")), "lbsitesobre", ten, kBlack, 10, 137, 50, 20, right);
    addLabel(w,
             new LinkLabel(
                 maker.site, [] { platform::desktopOpener().open(makerData().siteAddress); }, w),
             "txsitesobre", link, kBlue, 65, 137);
    addLabel(w, plainLabel(w, QStringLiteral("Fone:")), "lbfonesobre", ten, kBlack, 10, 159, 50, 20, right);
    addLabel(w, plainLabel(w, maker.phone), "txfonesobre", ten, kBlue, 65, 159);
    addLabel(w, plainLabel(w, QStringLiteral("Cidade:")), "lbcidadesobre", ten, kBlack, 10, 181, 50, 20,
             right);
    addLabel(w, plainLabel(w, maker.city), "txcidadesobre", ten, kBlue, 65, 181);

    addFrame(w, "fraviso", 210, 100);
    const char* const noticeNames[] = {"lbavisolinha1", "lbavisolinha2", "lbavisolinha3", "lbavisolinha4"};
    int top = 215;
    for (int i = 0; i < 4; ++i) {
        QLabel* line = addLabel(w, plainLabel(w, maker.notice[i]), noticeNames[i], ten, kBlack, 10, top);
        // bottom() is the last row inside the label, so + 1 gives the first row below it and + 2 a
        // gap. Labels 22 high start at 215, 239, 263 and 287, and the last ends at 309, just
        // inside the frame that ends at 310; a taller font pushes the following lines down.
        top = line->geometry().bottom() + 1 + 2;
    }

    addFrame(w, "frvisualiza", 315, 25);
    addLabel(
        w,
        plainLabel(w, QStringLiteral("Melhor visualização com a Configuração de Vídeo 1024 por 768 pixels.")),
        "lbvisualiza", ten, kRed, 10, 320);

    auto* ok = new forms::PushButton(QStringLiteral("OK"), w);
    ok->setObjectName(QStringLiteral("botaofechasobre"));
    ok->setFont(timesFont(10));
    ok->setGeometry(kWidth / 2 - 40, kHeight - 80, 80, 40);
    forms::onClick(ok, [] { WN_FECHASOBRE(); });
    forms::addShortcut(w, QKeySequence(Qt::Key_Escape), [] { WN_FECHASOBRE(); });
    ok->setFocus();
}

}  // namespace

const MakerData& makerData() {
    // The initialisers follow the field order of MakerData; since the fields are all QString,
    // swapping two of them would still compile and show the wrong text.
    static const MakerData maker{
        QStringLiteral("DORIX Solução em TI"),
        // Names reserved for examples and a number no one can dial: they lead nowhere.
        QStringLiteral("contato@dorix.example"),
        QStringLiteral("https://www.dorix.example/contato"),
        QStringLiteral("www.dorix.example"),
        QStringLiteral("https://www.dorix.example"),
        QStringLiteral("(00) 0000-0000"),
        QStringLiteral("São Paulo - SP - Brasil"),
        QStringLiteral("Todos os direitos reservados a DORIX Solução em TI © "),
        {QStringLiteral("Aviso: este programa de computador é protegido pelas leis de direitos autorais"),
         QStringLiteral("(Lei nº 9.610/98) e de programas de computador (Lei nº 9.609/98). A reprodução ou"),
         QStringLiteral("a distribuição não autorizada deste programa, ou de qualquer parte dele, sujeita"),
         QStringLiteral("o infrator às penalidades civis e criminais previstas em lei.")}};
    return maker;
}

void WN_SOBRE(const QString& title) {
    // The trimmed copy only decides whether the title is blank; the caption keeps the title's own
    // outer blanks, and build trims them for the heading.
    const QString shown = title.trimmed().isEmpty() ? QStringLiteral("Sistema") : title;
    auto* w = new forms::ModalWindow(true, forms::mainWindow());
    forms::prepareModalWindow(w, kWindow, QStringLiteral("Sobre ") + shown, kWidth, kHeight, true,
                              QStringLiteral(":/ICONEAA"));
    build(w, shown);
    forms::runModalWindow(w);
}

void WN_FECHASOBRE() {
    // Without a window of that name the call does nothing, so a repeated close is harmless.
    if (QWidget* w = forms::findWindow(kWindow)) {
        forms::releaseWindow(w);
    }
}

}  // namespace funcoes
