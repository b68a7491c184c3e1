/*
 * Keeps the shown code in step with the record's state and gives the derived forms their lookups,
 * delete handling and messages. A derived constructor creates its editors first and calls Montado
 * last, because EstadoMudou leaves the code alone until then. The pickers return an invalid
 * QVariant when nothing was chosen, so callers test one thing for all of them.
 */
#include "ModeloCadastroBackoffice.h"

#include "BuscaEndereco.h"
#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>
#include <frmBuscaRegistro.h>

#include <Abortar.h>
#include <Modal.h>

#include <QLineEdit>
#include <QPushButton>

TfrmModeloCadastroBackoffice::TfrmModeloCadastroBackoffice(QWidget* sender, const QString& tabela,
                                                           const QString& campo_empresa,
                                                           const QString& nome_campo_chave,
                                                           const QString& nome_campo_status, int id_tabela,
                                                           bool permite_novo, bool permite_editar,
                                                           bool permite_excluir)
    : TfrmModeloCadastroSimples(sender, tabela, campo_empresa, nome_campo_chave, nome_campo_status, id_tabela,
                                permite_novo, permite_editar, permite_excluir),
      m_tabelaCodigo(tabela),
      m_empresaCodigo(campo_empresa)
{
}

int TfrmModeloCadastroBackoffice::ChaveAtual() const
{
    if (!TemRegistro() || Estado() == TEstado::Inserindo)
        return 0;
    return plat::VariantInteiro(qrCadastro->valor(campo_chave));
}

void TfrmModeloCadastroBackoffice::Montado()
{
    // Set before the calls below, since EstadoMudou returns early while the flag is down.
    m_montado = true;
    if (Estado() == TEstado::Inserindo)
        NovoRegistro();
    MudouEstado();
}

void TfrmModeloCadastroBackoffice::EstadoMudou()
{
    // State changes can arrive while the form is still being built, when edCodigo is null.
    if (!edCodigo || !m_montado)
        return;
    // The company column is passed only when keys are numbered per company; otherwise an empty
    // name takes its place.
    if (Estado() == TEstado::Inserindo)
        edCodigo->setText(QString::number(
            cadastro::CodigoProvisorio(m_tabelaCodigo, campo_chave, chave_por_empresa ? m_empresaCodigo : QString(),
                                      Projeto.iEmp)));
    else
        edCodigo->setText(TemRegistro() ? plat::VariantTexto(qrCadastro->valor(campo_chave)) : QString());
}

int TfrmModeloCadastroBackoffice::NumeroDoEditor(const QLineEdit* e)
{
    bool ok = false;
    // Spaces around the number are accepted: " 12 " gives 12, while "12a" gives 0.
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QVariant TfrmModeloCadastroBackoffice::Escolher(const QString& sql, const QList<int>& visiveis,
                                                const QStringList& legendas, int retorno, const QString& filtro,
                                                const QString& ordem)
{
    auto f = TfrmBuscaRegistro::CreateForm(this, sql, visiveis, legendas, retorno, 0, filtro, 0, 0, false, ordem,
                                           false);
    plat::ExecModal(f.get());
    // Any Tag other than 1 counts as closing without a choice.
    if (f->Tag != 1)
        return {};
    return f->valor_retorno;
}

void TfrmModeloCadastroBackoffice::FecharAposExcluir()
{
    // Drops every clicked connection from the button to this form, so one click does not run the
    // deletion twice. A handler connected to this form earlier is lost.
    disconnect(btExcluir, &QPushButton::clicked, this, nullptr);
    connect(btExcluir, &QPushButton::clicked, this, [this] {
        if (!btExcluir->isEnabled())
            return;
        plat::ExecutarComando([this] {
            try {
                btExcluirClick();
            } catch (...) {
                // The record is closed on the failing path too, before the exception goes on to
                // ExecutarComando.
                FecharRegistro();
                throw;
            }
            FecharRegistro();
        });
    });
}

QVariant TfrmModeloCadastroBackoffice::EscolherCEP(const QString& digitado)
{
    const std::optional<QString> cep = endereco::EscolherCEP(this, digitado);
    return cep ? QVariant(*cep) : QVariant();
}

QVariant TfrmModeloCadastroBackoffice::EscolherCidade()
{
    const std::optional<int> id = endereco::EscolherCidade(this);
    return id ? QVariant(*id) : QVariant();
}

endereco::TCidadePorNomeEditor* TfrmModeloCadastroBackoffice::CidadePorNome(QLineEdit* nome, QLineEdit* codigo,
                                                                           const QList<QLineEdit*>& dependentes,
                                                                           std::function<void()> regra)
{
    // The lambda outlives this call, so it holds copies of the pointers and the list. The line
    // edits must live as long as the returned editor can call it, and `regra` must be callable.
    return new endereco::TCidadePorNomeEditor(nome, [this, codigo, dependentes, regra](int id) {
        if (!EmEdicao())
            return;
        if (id == 0) {
            codigo->clear();
            for (QLineEdit* e : dependentes)
                e->clear();
            // An id of 0 stops here: the fields are emptied and the rule does not run.
            return;
        }
        codigo->setText(QString::number(id));
        regra();
    });
}

bool TfrmModeloCadastroBackoffice::Perguntar(const QString& texto, plat::Icone icone)
{
    return plat::PerguntarSimNao(QStringLiteral("Atenção"), texto, icone);
}

void TfrmModeloCadastroBackoffice::Avisar(const QString& texto, plat::Icone icone)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, icone);
}
