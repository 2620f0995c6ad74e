/*
 * Gives the program-wide variables their single definition; texts and lists start empty, sizes at
 * 0.
 */
#include "globals/globals.h"

namespace environment {

QString C_ABREVPROG;
QString C_EMPRESA;
QString C_DADOS;
QString C_GERAL;
QString C_BASE;
QString W_ARQUIV1;

int LJANELA = 0;
int AJANELA = 0;

QStringList VETAGENDA;
QStringList VETSITUACAO;
QStringList VETORCEP;

}  // namespace environment
