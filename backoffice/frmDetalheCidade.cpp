/*
 * Edits one row of the cidades table, passing the base form empty names where other registers give
 * their company and status columns. The constructor fills the list of states before binding the
 * fields, and NovoRegistro() proposes a state worked out from the current company. A delete is
 * checked in AntesExcluir(), and ExclusaoRecusada() words the refusal for the user.
 */
#include "frmDetalheCidade.h"

#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>

#include <QComboBox>
#include <QLineEdit>

TfrmDetalheCidade::TfrmDetalheCidade(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("cidades"), QString(), QStringLiteral("cid_001"), QString(),
                                   id)
{
    setObjectName(QStringLiteral("frmDetalheCidade"));
    setWindowTitle(QStringLiteral("Cadastro de Cidade"));
    DefinirTamanho(520, 220);
    TGradeCampos g(pnPrincipal, 1);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    edCidade = g.Texto(QStringLiteral("Cidade"), "edCidade");
    edCodigoIBGE = g.Texto(QStringLiteral("Código IBGE"), "edCodigoIBGE");
    cbUF = g.Campo<QComboBox>(QStringLiteral("UF"), "cbUF");
    edCidade->setMaxLength(75);
    edCodigoIBGE->setMaxLength(10);
    // The list must be complete before Montado(), so that the record's state finds its item. Each
    // item shows est_003 and carries est_001, the integer that the binding below stores.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select est_001, est_003 from estados order by est_003"));
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cbUF->addItem(q.texto(QStringLiteral("est_003")), q.inteiro(QStringLiteral("est_001")));
    VincularCampo(QStringLiteral("cid_002"), edCidade, QStringLiteral("Cidade"), true);
    VincularCampo(QStringLiteral("cid_003"), edCodigoIBGE, QStringLiteral("Código IBGE"));
    VincularCampo(QStringLiteral("est_001"), cbUF, QStringLiteral("UF"), true, TTipoValor::Inteiro);
    Montado();
}

void TfrmDetalheCidade::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("est_001"), cadastro::EstadoNovaCidade(Projeto.iEmp));
}

// Raises SQLSTATE 23503, the code of a foreign key violation, when an address still uses the city.
void TfrmDetalheCidade::AntesExcluir()
{
    // No foreign key guards the addresses' city: the register refuses as the database would.
    if (cadastro::CidadeEmUso(ChaveAtual()))
        throw plat::ErroBanco(QStringLiteral("A cidade é usada em endereços."), QStringLiteral("23503"));
}

// Shows its own message and returns true; with no status column, there is no inactivation to
// suggest instead.
bool TfrmDetalheCidade::ExclusaoRecusada()
{
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                         "sido usado no sistema!"),
                          plat::Icone::Erro);
    return true;
}
