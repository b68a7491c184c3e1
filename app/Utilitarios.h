#pragma once
// Small shared routines: the terminal's name, host-name resolution and the version text of a file.
#include <QString>

// The computer's name, used as the terminal's name (empty on failure).
void NomeComputador(QString& nome);
QString NomeComputador();

// The first IPv4 address of a host as "%d.%d.%d.%d"; for exactly "localhost" the address of this
// computer's own name. Empty when the name does not resolve.
void ResolverEnderecoIP(const QString& host, QString& endereco);

// The version text a file carries in its version record ("FileVersion"), trimmed; empty when the file
// has none. The program's own files carry the build's version.
void VersaoArquivo(const QString& caminho, QString& versao);
QString VersaoArquivo(const QString& caminho);
// The program file's version text.
QString VersaoArquivoPrograma();
