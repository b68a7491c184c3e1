#pragma once
// A real Epson POS printer on a file port of a folder of its own that keeps the bytes it sends, for
// tests that read a printout's commands (with TextosHostis.h). The including test links the devices
// library.
#include <VOZaPosPrinter.h>

#include <QByteArray>
#include <QTemporaryDir>

namespace testsupport {

class ImpressoraEpsonTeste {
public:
    ImpressoraEpsonTeste()
    {
        impressora.SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
        impressora.SetPorta(QStringLiteral("FILE:") + m_pasta.filePath(QStringLiteral("saida.bin")));
        impressora.OnEnviarStringDevice = [this](const QByteArray& s, bool&) { m_enviado += s; };
        impressora.Ativar();
    }
    // The bytes the text in tag markup is sent as.
    QByteArray imprimir(const QString& texto)
    {
        m_enviado.clear();
        impressora.Imprimir(texto);
        return m_enviado;
    }

    TVOZaPosPrinter impressora;

private:
    QTemporaryDir m_pasta;
    QByteArray m_enviado;
};

}  // namespace testsupport
