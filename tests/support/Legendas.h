#pragma once
// What a user reads around a field of a form: the caption beside it (the label that names it as its
// buddy) and the title of the group it sits in.
#include <QString>

#include <initializer_list>
#include <string>
#include <utility>

class QWidget;

namespace testsupport {

// "grupo / legenda" of the widget named `nome` inside `janela`, each part empty when there is none;
// "ausente" when the form has no widget of that name.
QString GrupoELegenda(const QWidget* janela, const QString& nome);

// Of the widgets named in `esperados` (name and the "grupo / legenda" it should show), those that
// show something else, a line each: empty when every one is as expected.
std::string LegendasDiferentes(const QWidget* janela, std::initializer_list<std::pair<const char*, const char*>> esperados);

}  // namespace testsupport
