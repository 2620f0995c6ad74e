#pragma once

#include <QString>
#include <QStringList>

// Program-wide variables, filled at start-up by AMBIENTE.
namespace environment {

extern QString C_ABREVPROG;  // title of every message box
extern QString C_EMPRESA;    // company name
extern QString C_DADOS;      // data folder
extern QString C_GERAL;      // start-up folder
extern QString C_BASE;       // copy of the data folder during a reorganisation
extern QString W_ARQUIV1;    // private temporary search table

extern int LJANELA;  // base width of the main window (primary screen width)
extern int AJANELA;  // base height (primary screen height minus 20)

extern QStringList VETAGENDA;    // appointment kinds, indexed from 1
extern QStringList VETSITUACAO;  // appointment situations, indexed from 1
extern QStringList VETORCEP;     // last postal-code lookup; empty until one succeeds

}  // namespace environment
