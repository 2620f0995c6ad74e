#include "forms/printer_choice.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>

#include "forms/form_registry.h"
#include "forms/list_box.h"
#include "forms/modal_window.h"
#include "forms/push_button.h"
#include "forms/text_box.h"

namespace forms {

namespace {

PrinterChoiceHandler* g_handler = nullptr;
const ScopedInstalledPrinters* g_printers = nullptr;

constexpr int kWidth = 420;
constexpr int kHeight = 300;

// The box's file name made a PDF file's: blanks trimmed, ".pdf" added when it has no suffix.
QString pdfPath(const QString& typed) {
    QString path = typed.trimmed();
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

class ChoiceBox : public QDialog {
  public:
    ChoiceBox(const QStringList& installed, const QString& defaultPrinter, const QString& pdfName)
        : QDialog(dialogOwner()) {
        setObjectName(QStringLiteral("janelaimpressora"));
        setWindowTitle(QStringLiteral("Selecione a Impressora"));
        setWindowIcon(QIcon(QStringLiteral(":/ICONEAB")));
        setModal(true);
        setFixedSize(kWidth, kHeight);

        auto* caption = new QLabel(QStringLiteral("Impressoras instaladas"), this);
        caption->setObjectName(QStringLiteral("lbimpressoras"));
        caption->setGeometry(10, 8, kWidth - 20, 20);

        m_list = new ListBox(this);
        m_list->setObjectName(QStringLiteral("lstimpressoras"));
        m_list->setGeometry(10, 30, kWidth - 20, 160);
        m_list->addItems(installed);
        m_list->addItem(pdfPrinterName());
        const auto preselected = static_cast<int>(installed.indexOf(defaultPrinter));
        m_list->setCurrentRow(preselected >= 0 ? preselected : m_list->count() - 1);

        auto* fileCaption = new QLabel(QStringLiteral("Arquivo PDF"), this);
        fileCaption->setObjectName(QStringLiteral("lbarquivopdf"));
        fileCaption->setGeometry(10, 200, 80, 24);
        m_file = new TextBox(this);
        m_file->setObjectName(QStringLiteral("txarquivopdf"));
        m_file->setGeometry(95, 200, kWidth - 145, 24);
        m_file->setText(QDir::home().filePath(pdfName));
        m_browse = new PushButton(QStringLiteral("..."), this);
        m_browse->setObjectName(QStringLiteral("btarquivopdf"));
        m_browse->setGeometry(kWidth - 45, 200, 35, 24);

        auto* ok = new PushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btok"));
        ok->setGeometry(kWidth - 200, kHeight - 40, 90, 28);
        ok->setDefault(true);
        auto* cancel = new PushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("btcancela"));
        cancel->setGeometry(kWidth - 100, kHeight - 40, 90, 28);

        connect(ok, &QPushButton::clicked, this, &ChoiceBox::choose);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_list, &QListWidget::itemDoubleClicked, this, &ChoiceBox::choose);
        connect(m_list, &QListWidget::currentRowChanged, this, &ChoiceBox::followRow);
        connect(m_browse, &QPushButton::clicked, this, &ChoiceBox::browseFile);
        m_file->setEnterAction([this] { choose(); });
        followRow();
        m_list->setFocus();
    }

    ChosenPrinter chosen() const { return m_chosen; }

  private:
    bool pdfRow() const { return m_list->currentRow() == m_list->count() - 1; }

    void followRow() {
        m_file->setEnabled(pdfRow());
        m_browse->setEnabled(pdfRow());
    }

    void browseFile() {
        const QString path = QFileDialog::getSaveFileName(this, pdfPrinterName(), m_file->text(),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty()) {
            m_file->setText(path);
        }
    }

    void choose() {
        QListWidgetItem* item = m_list->currentItem();
        if (item == nullptr) {
            return;
        }
        if (pdfRow()) {
            const QString path = pdfPath(m_file->text());
            if (path.isEmpty()) {
                m_file->setFocus();
                return;
            }
            m_chosen = ChosenPrinter{pdfPrinterName(), QFileInfo(path).absoluteFilePath()};
        } else {
            m_chosen = ChosenPrinter{item->text(), {}};
        }
        accept();
    }

    ListBox* m_list;
    TextBox* m_file;
    PushButton* m_browse;
    ChosenPrinter m_chosen;
};

}  // namespace

QString pdfPrinterName() {
    return QStringLiteral("Arquivo PDF");
}

ChosenPrinter choosePrinter(const QString& pdfName) {
    const QStringList installed = g_printers ? g_printers->m_names : QPrinterInfo::availablePrinterNames();
    const QString defaultPrinter = g_printers ? g_printers->m_default : QPrinterInfo::defaultPrinterName();
    if (g_handler != nullptr) {
        return g_handler->choose(installed, defaultPrinter, pdfName);
    }
    const KeyboardBack back;
    ChoiceBox box(installed, defaultPrinter, pdfName);
    if (QWidget* parent = box.parentWidget()) {
        box.move(parent->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    box.exec();
    return box.chosen();
}

ScopedInstalledPrinters::ScopedInstalledPrinters(QStringList names, QString defaultPrinter)
    : m_previous(g_printers), m_names(std::move(names)), m_default(std::move(defaultPrinter)) {
    g_printers = this;
}

ScopedInstalledPrinters::~ScopedInstalledPrinters() {
    g_printers = m_previous;
}

ScopedPrinterChoiceHandler::ScopedPrinterChoiceHandler(PrinterChoiceHandler& handler)
    : m_previous(g_handler) {
    g_handler = &handler;
}

ScopedPrinterChoiceHandler::~ScopedPrinterChoiceHandler() {
    g_handler = m_previous;
}

ScriptedPrinterChoice::ScriptedPrinterChoice() : m_previous(g_handler) {
    g_handler = this;
}

ScriptedPrinterChoice::~ScriptedPrinterChoice() {
    g_handler = m_previous;
}

ChosenPrinter ScriptedPrinterChoice::choose(const QStringList&, const QString&, const QString&) {
    ++asked;
    if (answers.empty()) {
        return {};
    }
    ChosenPrinter answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace forms
