#pragma once
// Numbers, dates and INI texts as the INI interchanges give them (the NF-e and its events, the
// CF-e): shared by the fiscal document libraries, so it lives in the fiscal base.
#include <vovIni.h>

#include <Decimal.h>

#include <QDateTime>
#include <QString>

// The trimmed text with "." or "," as the decimal separator (each occurrence counts, so a text with
// both cannot be read); the default when it is empty or unreadable. Never throws.
plat::Decimal TextoParaNumero(const QString& texto, const plat::Decimal& padrao);

// "0" or an empty text is a null date-time. Otherwise "-" and "/" separate the date and ":" the
// time, read as day/month/year with an optional time (the Brazilian patterns, whatever the machine's
// locale). A time followed by an offset from UTC (as "10:30:00-04:00") is that moment in that
// offset. Throws plat::Erro for a text that is no date.
QDateTime TextoParaDataHora(const QString& texto);

// An INI text (it holds "[", "]" and "="), with every "\xHH" escape as the character of that code,
// or the name of an INI file (read as TMemIniFile::CarregarArquivo reads it). Throws EVOZaDFeException
// with "String INI informada não é válida." for a text that is neither, and "Arquivo: %s não
// encontrado." for a name that is no regular file.
void CarregarIniDeArquivoOuTexto(const QString& texto, TMemIniFile& ini);
