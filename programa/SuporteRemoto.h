#pragma once
// Remote support: the support tool's installer lies in the program folder's "Suporte"; its file name
// (which carries the support account) is the terminal setting EDARQUIVOSUPORTEREMOTO. It is handed to
// the desktop's opener, never to a shell.
#include <IniciadorProcesso.h>

#include <QString>
#include <QStringList>

namespace programa {

// The starter lives with the shell, which the lists' export also opens files through.
using ::IIniciadorProcesso;
using ::TIniciadorProcesso;
using ::IniciadorProcesso;
using ::DefinirIniciadorProcesso;

inline constexpr auto kChaveArquivoSuporte = "EDARQUIVOSUPORTEREMOTO";

// The installer's full path when `nome` is a relative name, with no "..", of an existing regular
// file inside the program folder's "Suporte" (links followed, and still inside); empty otherwise.
QString ArquivoSuporteRemoto(const QString& nome);

QString MensagemSuporteNaoEncontrado();

// The ribbon's " SUPORTE REMOTO": opens the installer with xdg-open, or shows "Aplicativo de suporte
// não encontrado no diretório do sistema!".
void SuporteRemoto();

}  // namespace programa
