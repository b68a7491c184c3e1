#pragma once
// The emulator program (KESTRUNOVA_EMULADOR_ECF) as a test runs it: in one printer's mode, on a
// state file, serving the pseudo-terminal whose path it prints on its first line.
#include "CaminhosTeste.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace ecfteste {

// Starts the program in `modo` on `arquivoEstado`; the path of the terminal it serves in `caminho`.
inline testing::AssertionResult IniciarProgramaEmulador(QProcess& programa, const char* modo,
                                                        const QString& arquivoEstado, QString& caminho)
{
    programa.start(CaminhoDefinido("KESTRUNOVA_EMULADOR_ECF"),
                   {QStringLiteral("--modo"), QLatin1String(modo), QStringLiteral("--estado"), arquivoEstado});
    if (!programa.waitForReadyRead(5000))
        return testing::AssertionFailure() << "the emulator printed no terminal: "
                                           << programa.errorString().toStdString();
    caminho = QString::fromLocal8Bit(programa.readLine()).trimmed();
    return testing::AssertionSuccess();
}

// Asks the program to stop; it must end by itself, with code 0.
inline testing::AssertionResult EncerrarProgramaEmulador(QProcess& programa)
{
    programa.terminate();
    if (!programa.waitForFinished(5000))
        return testing::AssertionFailure() << "the emulator did not stop";
    if (programa.exitStatus() != QProcess::NormalExit || programa.exitCode() != 0)
        return testing::AssertionFailure() << "the emulator ended with status " << int(programa.exitStatus())
                                           << ", code " << programa.exitCode();
    return testing::AssertionSuccess();
}

}  // namespace ecfteste
