/*
 * Holds the contact form's grid as a table and lays out any window that shows it. One pass creates
 * the captions, applying the caller's overrides; a hook then lets the caller add controls that
 * depend on the captions' places; a second pass has the caller make each box and sets it beside
 * its caption. Boxes therefore follow wherever a caption ended up, and the same table can serve
 * windows with different kinds of boxes.
 */
#include "contacts/contact_layout.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <vector>

#include "contacts/window_parts.h"

namespace contacts {

namespace {

using forms::CaseForcing;
constexpr CaseForcing kUp = CaseForcing::Upper;

// Right edge (exclusive) of a widget.
int rightOf(const QWidget* w) {
    return w->x() + w->width();
}

// Margin kept free at the right edge of the window.
constexpr int kRightMargin = 5;

}  // namespace

// clang-format off
const std::array<ContactControl, 23> kContactGrid{{
    // label,          caption,               row, column, after, lw, lh,  box,             field,       bw, max, case
    {"lbnome",         "Nome",                 14,   5, false, 140, 24, "txnome",        "un_nometel", 500, 50, kUp},
    {"lbescritorio",   "Fone do Escritório",   41,   5, false, 140, 24, "txescritorio",  "un_teletel", 170, 17, kUp},
    {"lbramal",        "Ramal",                41, 345, false,  80, 24, "txramal",       "un_ramatel",  70,  5, kUp},
    {"lbcelular",      "Fone Celular",         68,   5, false, 140, 24, "txcelular",     "un_celutel", 170, 17, kUp},
    {"lbcelular2",     "Fone Celular",         95,   5, false, 140, 24, "txcelular2",    "celutel2",   170, 17, kUp},
    {"lbcelular3",     "Fone Celular",        122,   5, false, 140, 24, "txcelular3",    "celutel3",   170, 17, kUp},
    {kWhatsappLabel,   "Whatsapp",            149,   5, false, 140, 20, "txwhatsapp",    "whatsapp",   170, 17, kUp},
    {"lbfax",          "FAX",                 172,   5, false, 140, 24, "txfax",         "un_numefax", 170, 17, kUp},
    {"lbresidencia",   "Fone Residencial",    199,   5, false, 140, 24, "txresidencia",  "un_resetel", 170, 17, kUp},
    {"lboutros",       "Outros Telefones",    226,   5, false, 140, 24, "txoutros",      "un_homepag", 340, 30, kUp},
    // The field holds 35 characters: the box takes no more.
    {"lbemail",        "E-Mail",              253,   5, false, 140, 24, "txemail",       "un_amaitel", 500, 35, CaseForcing::Lower},
    {"lbendereco",     "Endereço",            280,   5, false, 140, 24, "txendereco",    "un_endetel", 400, 50, kUp},
    {"lbnumero",       "N°",                  280, 565, false,   0, 22, "txnumero",      "un_numende",  60,  8, kUp},
    // Below 1130 pixels of width the complement moves to the free end of the reference's line.
    {"lbcomplemento",  "Complemento",         280,  80, true,  140, 24, "txcomplemento", "un_complem", 200, 30, kUp, 388, 465},
    {"lbbairro",       "Bairro",              307,   5, false, 140, 24, "txbairro",      "un_bairtel", 300, 40, kUp},
    {"lbcep",          "CEP",                 307, 465, false,   0, 22, "txcep",         "un_cepetel", 120, 12, kUp},
    {"lbcidade",       "Cidade",              334,   5, false, 140, 24, "txcidade",      "un_cidatel", 300, 50, kUp},
    {"lbestado",       "Estado",              334, 495, false,  60, 24, "txestado",      "un_estatel",  60,  2, kUp},
    {"lbpais",         "País",                361,   5, false, 140, 24, "txpais",        "un_paistel", 200, 20, kUp},
    {"lbnascimento",   "Data de Nascimento",  361, 395, false, 140, 24, "txnascimento",  "un_nasctel",  80,  5, kUp},
    {"lbrefere",       "Referência",          388,   5, false, 140, 24, "txrefere",      "un_nivetel", 300, 30, kUp},
    {"lbobserva",      "Observação",          415,   5, false, 140, 24, "txobserva1",    "un_observ1", 500, 50, kUp},
    {{},               {},                      0,   0, false,   0,  0, "txobserva2",    "un_observ2", 500, 50, kUp},
}};

// Changes to the grid, matched by label name. An empty caption or a -1 keeps the grid's value,
// while 0 is a real value: `lbcep` moves from column 465 to 495 and goes from 0 to 60 wide, and
// `lbcomplemento` has its width set to 0.
const std::array<CaptionOverride, 4> kViewCaptions{{
    {"lbnumero", {}, -1, -1, 24},
    {"lbcomplemento", {}, -1, 0, -1},
    {"lbcep", {}, 495, 60, 24},
    {"lbnascimento", "Data de Nacimento"},
}};
// clang-format on

void buildContactGrid(QWidget* w, int clientWidth, std::span<const CaptionOverride> overrides,
                      const std::function<void()>& afterCaptions,
                      const std::function<QWidget*(const ContactControl&)>& makeBox) {
    // One entry for each row of kContactGrid, at the same index, because the second pass pairs
    // them by index.
    std::vector<QWidget*> captions;
    QWidget* previous = nullptr;
    for (const ContactControl& c : kContactGrid) {
        if (c.label.empty()) {
            // The null holds the row's place; skipping it would shift the captions of any rows
            // after it.
            captions.push_back(nullptr);
            continue;
        }
        QString caption = QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
        // For such a row the column is a gap and not a position: with the previous caption ending
        // at 600, a column of 80 puts this one at 680. The real edge is used, so an override of
        // the previous caption shifts this one too.
        int column = c.afterPrevious && previous ? rightOf(previous) + c.column : c.column;
        int width = c.labelWidth;
        int height = c.labelHeight;
        // Goes through the whole list, so when two overrides name the same label, the later one
        // wins field by field.
        for (const CaptionOverride& o : overrides) {
            if (o.label != c.label) {
                continue;
            }
            if (!o.caption.empty()) {
                caption = QString::fromUtf8(o.caption.data(), static_cast<qsizetype>(o.caption.size()));
            }
            column = o.column >= 0 ? o.column : column;
            width = o.width >= 0 ? o.width : width;
            height = o.height >= 0 ? o.height : height;
        }
        // A string_view need not end in a null; the QByteArray copy does, which constData() relies
        // on.
        const QByteArray name(c.label.data(), static_cast<qsizetype>(c.label.size()));
        QWidget* label = nullptr;
        if (c.label == kWhatsappLabel) {
            // Takes nothing but the row: the caption, column and size worked out above have no
            // effect on this mark.
            label = addWhatsappMark(w, c.row);
        } else {
            label = addCaption(w, name.constData(), caption, column, c.row, width, height);
            // Tests whether the box to come would cross the margin. A caption from 680 to 820 with
            // a box of 200 ends at 1025, so a client width below 1030 moves it to the wrap
            // position. A wrapRow of 0 means the row never wraps.
            if (c.wrapRow > 0 && rightOf(label) + 5 + c.boxWidth > clientWidth - kRightMargin) {
                label->move(c.wrapColumn, c.wrapRow);
            }
        }
        captions.push_back(label);
        previous = label;
    }
    // Called when all captions have their final places, so the hook may measure from them. The
    // test is needed because calling an empty std::function throws.
    if (afterCaptions) {
        afterCaptions();
    }
    QWidget* box = nullptr;
    for (std::size_t i = 0; i < kContactGrid.size(); ++i) {
        const ContactControl& c = kContactGrid[i];
        const QWidget* caption = captions[i];
        // A row without a caption goes under the box before it, which `box` still points to here:
        // with `txobserva1` at 150, 415 and 22 high, `txobserva2` lands at 150, 442. Were such a
        // row first, it would start at 150, 0.
        const QPoint at = caption ? QPoint(rightOf(caption) + 5, caption->y())
                                  : QPoint(box ? box->x() : 150, box ? box->y() + box->height() + 5 : 0);
        // makeBox must return a widget, as the result is used unchecked. Name and geometry are set
        // here, overriding any the caller gave; the height is 22 for every box.
        box = makeBox(c);
        box->setObjectName(QString::fromLatin1(c.box.data(), static_cast<qsizetype>(c.box.size())));
        box->setGeometry(at.x(), at.y(), c.boxWidth, 22);
    }
}

}  // namespace contacts
