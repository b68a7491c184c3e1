#pragma once
// The address lookups of the company, customer and supplier forms: the "CEP" and "Cidade" buttons'
// record pickers, and the city typed by name with the list of the cities that fit under the editor.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <Enderecos.h>

#include <functional>
#include <optional>

class QCompleter;
class QLineEdit;
class QStringListModel;
class QWidget;

namespace endereco {

// The "CEP" button: the record picker over the postal codes, started at those beginning with the
// typed digits (every code when none were typed). When it would list nothing it says so
// (cadastro::MensagemCEPNaoEncontrado) instead of showing an empty picker. The chosen code.
std::optional<QString> EscolherCEP(QWidget* dono, const QString& digitado);
// The "Cidade" button: the record picker over every city with its state and country; the chosen
// city's id.
std::optional<int> EscolherCidade(QWidget* dono);

// The city typed by name in an editor: while typing, a list under it of the cities whose name holds
// the text (case and accents aside), each with its state; choosing one of the list, or leaving the
// editor with the name of exactly one city, hands that city's id to the form, which runs its city
// rule with it. A name of no city, or of several, is told and hands 0: the form then holds no city
// (the name stays, to be mended) rather than the one chosen before.
class TCidadePorNomeEditor : public QObject {
    Q_OBJECT
public:
    TCidadePorNomeEditor(QLineEdit* editor, std::function<void(int id_cidade)> escolhida);

    // The list for a text (what typing runs).
    void Sugerir(const QString& texto);
    QStringList sugestoes() const;
    // Chooses the list's row, as a click in it does.
    void Escolher(int linha);
    // The rule of leaving the editor with a typed text; true when a city was chosen.
    bool Resolver();

    QCompleter* completer() const { return m_completer; }

private:
    QLineEdit* m_editor;
    std::function<void(int)> m_escolhida;
    QCompleter* m_completer;
    QStringListModel* m_modelo;
    QList<cadastro::TCidadeEncontrada> m_cidades;
    bool m_digitado = false;  // typed since the last choice
};

}  // namespace endereco
