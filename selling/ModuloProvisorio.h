#pragma once
// What the screens not written yet do when they are opened: the checks of their construction, then a
// notice, and their own creation cancelled.
#include <QString>

// The logged-in user's right column (a plain identifier of the program's own) must be true; otherwise
// the access-denied message and a silent abort.
void VerificarDireitoUsuario(const QString& coluna);

QString MensagemModuloIndisponivel();
// "Módulo ainda não disponível nesta versão." (caption "Atenção"), then a silent abort.
[[noreturn]] void RecusarModuloIndisponivel();
