#pragma once

#include <QString>
#include <functional>

class QMainWindow;

namespace shell {

// The actions of the main window's menu items and tool buttons that other subsystems provide.
// An action left empty does nothing.
struct MainWindowActions {
    std::function<void()> agendamento;       // WN_AGENDAMENTO
    std::function<void()> imprimeTelefones;  // WN_IMPAGENDA, the phone list
    std::function<void()> configuracao;      // WN_CONFIGAGENDA
    std::function<void()> reorganizacao;     // WN_REORGANIZA
    std::function<void()> sobre;             // WN_SOBRE(PRODUCT_TITLE)
    std::function<void()> novoContato;       // WN_EDITACONTATO(1)
    std::function<void()> alteraContato;     // WN_EDITACONTATO(2)
    std::function<void()> consultaContato;   // WN_CONSULTACONTATO, also Enter and double-click in the browse
    std::function<void()> excluiContato;     // WN_EXCLUITEL
    std::function<void()> pesquisaContato;   // WN_PESQUISATEL
    std::function<void()> recados;           // WN_RECADOS
    std::function<void()> recadosEntregues;  // WN_RECADOSENT
};
MainWindowActions& mainWindowActions();

// The main window's contents in their order: status bar, menu, tool bar, frame, contacts browse,
// notice labels, animation; laid out once from the window's size.
void buildMainWindowContents(QMainWindow& window);

// The contacts browse on the current record of "agenda", with the focus, refreshed.
void selectContactsBrowse(QMainWindow& window);

// Sets the text of a status-bar item (1 = the first); nothing when there is no status bar.
void setStatusItem(QMainWindow& window, int item, const QString& text);

}  // namespace shell
