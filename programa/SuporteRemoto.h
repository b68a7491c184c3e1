#pragma once
// Remote support: the support tool's installer lies in the program folder's "Suporte"; its file name
// (which carries the support account) is the terminal setting EDARQUIVOSUPORTEREMOTO. It is handed to
// the desktop's opener, never to a shell.
#include <QString>
#include <QStringList>

namespace programa {

// Starts an outside program with an argument vector, without waiting for it.
class IIniciadorProcesso {
public:
    virtual ~IIniciadorProcesso() = default;
    // False when the program could not be started.
    virtual bool Iniciar(const QString& programa, const QStringList& argumentos) = 0;
};

class TIniciadorProcesso : public IIniciadorProcesso {
public:
    bool Iniciar(const QString& programa, const QStringList& argumentos) override;
};

// The starter in use (the real one unless a test installed another). Returns the previous one.
IIniciadorProcesso& IniciadorProcesso();
IIniciadorProcesso* DefinirIniciadorProcesso(IIniciadorProcesso* iniciador);

inline constexpr auto kChaveArquivoSuporte = "EDARQUIVOSUPORTEREMOTO";

// The installer's full path when `nome` is a relative name, with no "..", of an existing regular
// file inside the program folder's "Suporte" (links followed, and still inside); empty otherwise.
QString ArquivoSuporteRemoto(const QString& nome);

QString MensagemSuporteNaoEncontrado();

// The ribbon's " SUPORTE REMOTO": opens the installer with xdg-open, or shows "Aplicativo de suporte
// não encontrado no diretório do sistema!".
void SuporteRemoto();

}  // namespace programa
