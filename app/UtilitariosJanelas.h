#pragma once
// The shared routines that work on windows and edits: a code looked up into its label, the main
// window, and opening a form once.
#include <Utilitarios.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

class QLabel;
class QLineEdit;

// Looks the code up: an empty (trimmed) edit clears the label and gives code 0. Otherwise the code is
// the edit's text as an integer (0 when not a number) and the SQL is read with it through
// RetornaValorSQLTexto (with the description and the warn flag); every "%d" of the SQL stands for the
// code, bound as a parameter (also when the SQL quotes it, '%d'). Found: the label shows the value.
// Not found: the edit and the label are cleared and the code is 0. Database errors reach the caller.
void BuscarDescricaoCodigo(int& codigo, QLineEdit* edit, QLabel* rotulo, const QString& sql,
                           const QString& descricao, bool avisar);

// The window that owns the program's other windows (the main window), or none.
QWidget* JanelaPrincipal();

// The open window of class T (or an heir) whose object name is `nome`; none when there is none.
template <class T>
T* LocalizarFormulario(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (T* f = qobject_cast<T*>(w); f && f->objectName() == nome)
            return f;
    return nullptr;
}

namespace utilitarios_detalhe {
void TrazerParaFrente(QWidget* janela);
void PrepararJanela(QWidget* janela, const QString& nome);
[[noreturn]] void RecusarAbertura(const std::exception& e);
}  // namespace utilitarios_detalhe

// Brings the open window of class T named `nome` to the front (and keeps it in the reference), or
// creates one into the reference (with `criar`, by default `new T(JanelaPrincipal())`), names it and
// shows it. An error while creating shows "ERROR: " + the error's class + " - " + its message
// (caption "Atenção") and ends the action silently; a silent abort of the constructor stays silent.
template <class T>
void AbrirFormulario(QPointer<T>& referencia, const QString& nome, const std::function<T*()>& criar = {})
{
    if (T* aberto = LocalizarFormulario<T>(nome)) {
        referencia = aberto;
        utilitarios_detalhe::TrazerParaFrente(aberto);
        return;
    }
    try {
        T* novo = criar ? criar() : new T(JanelaPrincipal());
        referencia = novo;
        utilitarios_detalhe::PrepararJanela(novo, nome);
    } catch (const plat::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        utilitarios_detalhe::RecusarAbertura(e);
    }
}
