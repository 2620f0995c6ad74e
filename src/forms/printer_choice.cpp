/*
 * Asks for a printer in a modal box and returns its name, with a file path when the PDF entry is
 * taken. choosePrinter() takes the list and the default from an installed replacement or from Qt,
 * lets an installed handler answer, and opens ChoiceBox only when there is none. In the box, OK, a
 * double click and Enter in the file's name all run choose(), which tries a PDF path with
 * pdfFileProblem() before it stores the result and accepts. The two globals are changed by scoped
 * objects that put the saved pointer back, so these must end in the reverse order of their
 * creation.
 */
#include "forms/printer_choice.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPrinterInfo>
#include <QPushButton>

#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/list_box.h"
#include "forms/modal_window.h"
#include "forms/push_button.h"
#include "forms/text_box.h"
#include "platform/file_writes.h"

namespace forms {

namespace {

// Borrowed, not owned; null means that the real box is shown.
PrinterChoiceHandler* g_handler = nullptr;
const ScopedInstalledPrinters* g_printers = nullptr;

constexpr int kWidth = 520;
constexpr int kHeight = 330;

// The file first proposed: in the home folder, or in the current one when there is no home folder.
QString proposedPdfFile(const QString& pdfName) {
    const QDir home = QDir::home();
    // When neither folder exists the home path is still proposed, and OK then reports the missing
    // folder.
    if (home.exists() || !QDir::current().exists()) {
        return home.filePath(pdfName);
    }
    return QDir::current().filePath(pdfName);
}

// The box's file name made a PDF file's: blanks trimmed, ".pdf" added when it has no suffix.
QString pdfPath(const QString& typed) {
    // " nota " becomes "nota.pdf", while "nota.txt" stays as it is. Blanks alone give an empty
    // path, which choose() takes as no name.
    QString path = typed.trimmed();
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    return path;
}

// The PDF entry must stay the list's last row, since the row tests go by position. m_chosen is
// filled only by a successful choose(), so a box closed any other way returns an empty name.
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
        // indexOf() gives -1 for a default that is not in the list, and the last row, the PDF
        // entry, is taken. With two printers, a default found second selects row 1, a missing one
        // row 2.
        const auto preselected = static_cast<int>(installed.indexOf(defaultPrinter));
        m_list->setCurrentRow(preselected >= 0 ? preselected : m_list->count() - 1);

        auto* fileCaption = new QLabel(QStringLiteral("Arquivo PDF"), this);
        fileCaption->setObjectName(QStringLiteral("lbarquivopdf"));
        fileCaption->setGeometry(10, 200, 80, 24);
        m_file = new TextBox(this);
        m_file->setObjectName(QStringLiteral("txarquivopdf"));
        m_file->setGeometry(95, 200, kWidth - 145, 24);
        m_file->setText(proposedPdfFile(pdfName));
        m_browse = new PushButton(QStringLiteral("..."), this);
        m_browse->setObjectName(QStringLiteral("btarquivopdf"));
        m_browse->setGeometry(kWidth - 45, 200, 35, 24);

        // Why the file cannot be written, and the folder, shown once OK finds it so.
        m_problem = new QLabel(this);
        m_problem->setObjectName(QStringLiteral("lbavisopdf"));
        m_problem->setGeometry(10, 230, kWidth - 20, 20);
        m_place = new QLabel(this);
        m_place->setObjectName(QStringLiteral("lbpastapdf"));
        m_place->setGeometry(10, 250, kWidth - 20, 20);
        for (QLabel* label : {m_problem, m_place}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(palette);
            // A path may hold characters that look like markup; they must be shown as they are.
            label->setTextFormat(Qt::PlainText);
            label->hide();
        }

        auto* ok = new PushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btok"));
        ok->setGeometry(kWidth - 200, kHeight - 40, 90, 28);
        // The PushButton constructor switches the default off, so OK has to be made the default
        // here.
        ok->setDefault(true);
        auto* cancel = new PushButton(QStringLiteral("Cancelar"), this);
        cancel->setObjectName(QStringLiteral("btcancela"));
        cancel->setGeometry(kWidth - 100, kHeight - 40, 90, 28);

        connect(ok, &QPushButton::clicked, this, &ChoiceBox::choose);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(m_list, &QListWidget::itemDoubleClicked, this, &ChoiceBox::choose);
        connect(m_list, &QListWidget::currentRowChanged, this, &ChoiceBox::followRow);
        connect(m_browse, &QPushButton::clicked, this, &ChoiceBox::browseFile);
        connect(m_file, &QLineEdit::textChanged, this, &ChoiceBox::clearProblem);
        // Enter in the file's name chooses; the keyboard stays there when the file cannot be written.
        m_enter = userAction(m_file, [this] { choose(); });
        // The filter sees the key before the text box does, and so decides first what Enter means.
        m_file->installEventFilter(this);
        // The first row was selected before the signals were connected, so the file controls are
        // set by hand here. The problem labels must exist by now, because followRow() hides them.
        followRow();
        m_list->setFocus();
    }

    ChosenPrinter chosen() const { return m_chosen; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_file && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad's Enter carries KeypadModifier, which is masked out; Enter with Shift,
            // Ctrl or Alt takes the ordinary way.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                m_enter();
                // Stops the key here; passed on, it could reach the dialog and press the default
                // button as well.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

  private:
    // Goes by position, so an installed printer with the same text is not mistaken for the PDF
    // entry. That entry keeps the count at 1 or more, so a current row of -1 (none) never matches.
    bool pdfRow() const { return m_list->currentRow() == m_list->count() - 1; }

    void followRow() {
        m_file->setEnabled(pdfRow());
        m_browse->setEnabled(pdfRow());
        clearProblem();
    }

    void showProblem(const PdfFileProblem& problem) {
        m_problem->setText(problem.text);
        // Cut in the middle, so both the start of the path and its last folder stay readable; the
        // tooltip holds the whole path.
        m_place->setText(m_place->fontMetrics().elidedText(problem.place, Qt::ElideMiddle, m_place->width()));
        m_place->setToolTip(problem.place);
        m_problem->show();
        m_place->show();
    }

    void clearProblem() {
        m_problem->hide();
        m_place->hide();
    }

    void browseFile() {
        const QString path = QFileDialog::getSaveFileName(this, pdfPrinterName(), m_file->text(),
                                                          QStringLiteral("PDF (*.pdf)"));
        // An empty path means the file dialog was cancelled, and the typed name is kept. A new
        // name set here also hides an old problem, through textChanged.
        if (!path.isEmpty()) {
            m_file->setText(path);
        }
    }

    // Each early return leaves the box open and m_chosen untouched; accept() is reached only with
    // a complete answer.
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
            // Made absolute so that the result still names the same file if the current folder
            // changes later. In /tmp, "nota" ends as "/tmp/nota.pdf".
            const QString file = QFileInfo(path).absoluteFilePath();
            if (const std::optional<PdfFileProblem> problem = pdfFileProblem(file)) {
                // The person corrects the file's name here; the box stays open.
                showProblem(*problem);
                m_file->setFocus();
                return;
            }
            m_chosen = ChosenPrinter{pdfPrinterName(), file};
        } else {
            // The empty pdfFile is what makes toPdf() false for a real printer.
            m_chosen = ChosenPrinter{item->text(), {}};
        }
        accept();
    }

    ListBox* m_list;
    TextBox* m_file;
    PushButton* m_browse;
    QLabel* m_problem;
    QLabel* m_place;
    std::function<void()> m_enter;
    ChosenPrinter m_chosen;
};

}  // namespace

QString pdfPrinterName() {
    return QStringLiteral("Arquivo PDF");
}

ChosenPrinter choosePrinter(const QString& pdfName) {
    // A replacement list counts even when it is empty; the box then offers the PDF entry alone.
    const QStringList installed = g_printers ? g_printers->m_names : QPrinterInfo::availablePrinterNames();
    const QString defaultPrinter = g_printers ? g_printers->m_default : QPrinterInfo::defaultPrinterName();
    if (g_handler != nullptr) {
        return g_handler->choose(installed, defaultPrinter, pdfName);
    }
    // Declared before the box, so it is destroyed only after the box is gone.
    const KeyboardBack back;
    ChoiceBox box(installed, defaultPrinter, pdfName);
    if (QWidget* parent = box.parentWidget()) {
        // Puts the box's middle on the parent's: for a parent centred at (700, 500) the corner
        // goes to (440, 335).
        box.move(parent->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    }
    // The result code is not needed, since a cancelled box leaves chosen() with an empty name.
    box.exec();
    return box.chosen();
}

std::optional<PdfFileProblem> pdfFileProblem(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return PdfFileProblem{QStringLiteral("A pasta do arquivo PDF não foi encontrada:"), folder};
    }
    // Tested before the open, which would fail on a folder too but with a less exact message.
    if (file.isDir()) {
        return PdfFileProblem{QStringLiteral("Já existe uma pasta com o nome do arquivo PDF:"),
                              file.absoluteFilePath()};
    }
    // Opened for writing as the print will open it; a file made only to be tried goes again.
    const bool existed = file.exists();
    // Without O_TRUNC the trial leaves an existing file's contents alone; O_CREAT lets a new name
    // be tried as well.
    const int fd = platform::openForWriting(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        return PdfFileProblem{QStringLiteral("O arquivo PDF não pode ser gravado na pasta:"), folder};
    }
    ::close(fd);
    // Only a file that was missing before the open is removed, so an earlier PDF survives the
    // trial.
    if (!existed) {
        QFile::remove(path);
    }
    return std::nullopt;
}

ScopedInstalledPrinters::ScopedInstalledPrinters(QStringList names, QString defaultPrinter)
    : m_previous(g_printers), m_names(std::move(names)), m_default(std::move(defaultPrinter)) {
    g_printers = this;
}

ScopedInstalledPrinters::~ScopedInstalledPrinters() {
    g_printers = m_previous;
}

// Keeps only the handler's address, so the handler must outlive this object.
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

// The arguments are not looked at. The call is counted even when no answer is left, and each
// answer is used once, first in, first out.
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
