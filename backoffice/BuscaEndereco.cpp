/*
 * Finds a postal code or a city for the address forms, through a modal record picker or from a
 * name typed in an editor. In the typed case each keystroke refreshes m_cidades and the popup; a
 * click in the popup or leaving the editor then ends in a callback with the city's id. The
 * m_digitado flag links these steps: typing sets it, and a choice or a failed lookup clears it, so
 * that one typed text is resolved once.
 */
#include "BuscaEndereco.h"

#include <frmBuscaRegistro.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

namespace endereco {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

std::optional<QString> EscolherCEP(QWidget* dono, const QString& digitado)
{
    if (!cadastro::ExisteCEPParaBusca(digitado)) {
        plat::MostrarMensagem(kAtencao, cadastro::MensagemCEPNaoEncontrado(digitado), plat::Icone::Informacao);
        return std::nullopt;
    }
    auto f = TfrmBuscaRegistro::CreateForm(
        dono, cadastro::SqlBuscaCEP(), {0, 1, 2, 3, 4, 5},
        {QStringLiteral("CEP"), QStringLiteral("Endereço"), QStringLiteral("Bairro"), QStringLiteral("Cidade"),
         QStringLiteral("Estado"), QStringLiteral("Pais")},
        0, 0, cadastro::FiltroBuscaCEP(digitado), 0, 0, false, QString(), false);
    plat::ExecModal(f.get());
    // Tag is 1 only when a record was chosen; closing the picker otherwise gives no value.
    if (f->Tag != 1)
        return std::nullopt;
    return plat::VariantTexto(f->valor_retorno);
}

std::optional<int> EscolherCidade(QWidget* dono)
{
    // The visible columns start at 1: cid_001 stays hidden and is the value returned. The left
    // joins keep a city that has no state or country.
    auto f = TfrmBuscaRegistro::CreateForm(
        dono,
        QStringLiteral("select c.cid_001, c.cid_002, e.est_003, s.pai_002 from cidades c "
                       "left join estados e on e.est_001 = c.est_001 left join paises s on s.pai_001 = e.pai_001"),
        {1, 2, 3}, {QStringLiteral("Cidade"), QStringLiteral("Estado"), QStringLiteral("Pais")}, 0, 0, QString(), 0, 0,
        false, QString(), false);
    plat::ExecModal(f.get());
    if (f->Tag != 1)
        return std::nullopt;
    return plat::VariantInteiro(f->valor_retorno);
}

TCidadePorNomeEditor::TCidadePorNomeEditor(QLineEdit* editor, std::function<void(int)> escolhida)
    : QObject(editor), m_editor(editor), m_escolhida(std::move(escolhida))
{
    m_modelo = new QStringListModel(this);
    m_completer = new QCompleter(m_modelo, this);
    // The list is made here, accents aside; the completer only shows it.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Attached with setWidget, not QLineEdit::setCompleter, so the popup opens only through the
    // complete() call below.
    m_completer->setWidget(editor);
    // textEdited fires for the user's typing but not for setText, so the label written by Escolher
    // starts no new search.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString& texto) {
        m_digitado = true;
        plat::ExecutarComando([this, texto] {
            Sugerir(texto);
            if (!m_cidades.isEmpty())
                m_completer->complete();
            else if (m_completer->popup())
                m_completer->popup()->hide();
        });
    });
    // The completer hands over only the label, so the city is found again by comparing it with
    // m_cidades, the list the popup was made from.
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& rotulo) {
        plat::ExecutarComando([this, rotulo] {
            for (int i = 0; i < m_cidades.size(); ++i)
                if (m_cidades.at(i).rotulo() == rotulo) {
                    Escolher(i);
                    return;
                }
        });
    });
    connect(editor, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { Resolver(); }); });
}

void TCidadePorNomeEditor::Sugerir(const QString& texto)
{
    m_cidades = cadastro::ProcurarCidades(texto);
    QStringList rotulos;
    for (const cadastro::TCidadeEncontrada& c : std::as_const(m_cidades))
        rotulos << c.rotulo();
    m_modelo->setStringList(rotulos);
}

QStringList TCidadePorNomeEditor::sugestoes() const
{
    return m_modelo->stringList();
}

void TCidadePorNomeEditor::Escolher(int linha)
{
    if (linha < 0 || linha >= m_cidades.size())
        return;
    // A copy, so that the city stays valid even if m_cidades changes during the calls below.
    const cadastro::TCidadeEncontrada c = m_cidades.at(linha);
    m_digitado = false;
    m_editor->setText(c.rotulo());
    if (m_completer->popup())
        m_completer->popup()->hide();
    // Called last, when the text and the flag are already settled, since the form's code runs
    // inside it.
    m_escolhida(c.id);
}

bool TCidadePorNomeEditor::Resolver()
{
    // Without typing since the last choice there is nothing to resolve, so merely passing through
    // the editor neither searches nor calls the form.
    if (!m_digitado || !m_editor->isEnabled() || m_editor->isReadOnly())
        return false;
    const QString texto = m_editor->text().simplified();
    if (texto.isEmpty())
        return false;
    const cadastro::TCidadePorNome r = cadastro::CidadePorNome(texto);
    switch (r.resultado) {
    case cadastro::TCidadePorNome::Resultado::Uma:
        // Escolher works on a row of m_cidades, so the single match becomes row 0.
        m_cidades = {r.cidade};
        Escolher(0);
        return true;
    case cadastro::TCidadePorNome::Resultado::Varias:
    case cadastro::TCidadePorNome::Resultado::Nenhuma:
        break;
    }
    // Cleared before the message: the box takes the focus from the editor, which can emit
    // editingFinished again, and the second run must stop at the first test.
    m_digitado = false;
    m_escolhida(0);
    plat::MostrarMensagem(kAtencao,
                          r.resultado == cadastro::TCidadePorNome::Resultado::Varias
                              ? cadastro::MensagemCidadeAmbigua(texto)
                              : QStringLiteral("Cidade") + QStringLiteral(" não encontrada(o)!"),
                          plat::Icone::Aviso);
    return false;
}

}  // namespace endereco
