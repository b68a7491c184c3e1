#pragma once
// What a user reads around a field of a form: the caption beside it (the label that names it as its
// buddy) and the title of the group it sits in.
#include <QString>

class QWidget;

namespace testsupport {

// "grupo / legenda" of the widget named `nome` inside `janela`, each part empty when there is none;
// "ausente" when the form has no widget of that name.
QString GrupoELegenda(const QWidget* janela, const QString& nome);

}  // namespace testsupport
