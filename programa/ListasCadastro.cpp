#include "ListasCadastro.h"

#include <ApoioFormularios.h>
#include <ExportarGrade.h>
#include <Projeto.h>

#include <QHash>
#include <QPushButton>

#include <Abortar.h>
#include <Modal.h>

#include <memory>

namespace programa {

namespace {

using V = TVerificacao;

// Entries are filled by position, so their values must keep the field order of TListaCadastro.
// Column numbers count from 0 in the SELECT, and hidden columns still count: the customer list
// shows {0, 2, 3, ...} to skip emp_001 at 1, and its descriptions name column 7, idgrupo. Adding
// or moving a SELECT column therefore means renumbering the visible, search and description
// columns and the keys of expressoesBusca. Captions follow the visible columns, not the SELECT.
QList<TListaCadastro> montarListas()
{
    // The tables name their company column in two ways, hence two filters. They are unqualified,
    // so in a SELECT with joins the name has to stay unambiguous; the promotion list can use
    // id_empresa while its joined tables are matched on emp_001. The city list has no filter and
    // shows the same rows to every company.
    const QString emp = QStringLiteral(" emp_001=:id_empresa");
    const QString idEmpresa = QStringLiteral(" id_empresa=:id_empresa");
    return {
        {QStringLiteral("TfrmConsCategoria"), QStringLiteral("Categoria"),
         QStringLiteral("select cat_001,cat_002 from categoria"), {0, 1}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Descrição")}, 1, emp, {}, {},
         QStringLiteral("TfrmDetalheCategoria"), QStringLiteral("cat_001"), {}},
        {QStringLiteral("TfrmConsComposicao"), QStringLiteral("Consulta Ingrediente/Item de Composição"),
         QStringLiteral(" SELECT id_composicao, descricao, valor_custo, estoque_minimo,  cast(fn_situacoes(id_situacao) "
                        "as varchar(200)) as staus_desc FROM composicao"),
         {0, 1, 2, 3, 4}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Custo"),
          QStringLiteral("Estoque Min."), QStringLiteral("Status")},
         1, idEmpresa, {}, {}, QStringLiteral("TfrmDetalheComposicao"), QStringLiteral("id_composicao"), {}},
        {QStringLiteral("TfrmConsOpcionais"), QStringLiteral("Consulta de Opcionais"),
         QStringLiteral(" select id_opcional, descricao, valor,  cast(fn_situacoes(id_situacao) as varchar(200)) as "
                        "staus_desc from opcional"),
         {0, 1, 2, 3}, {0, 1, 2},
         {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"), QStringLiteral("Status")}, 1,
         idEmpresa, {}, {}, QStringLiteral("TfrmDetalheOpcional"), QStringLiteral("id_opcional"), {}},
        {QStringLiteral("TfrmConsUnidade"), QStringLiteral("Unidades de Medida"),
         QStringLiteral(" select uni_001,uni_002,uni_003 from unidades "), {0, 1, 2}, {0, 1, 2},
         {QStringLiteral("Código"), QStringLiteral("Unidade"), QStringLiteral("Sigla")}, 1, emp, {}, {},
         QStringLiteral("TfrmDetalheUnidade"), QStringLiteral("uni_001"), {}},
        {QStringLiteral("TfrmConsFormaPgto"), QStringLiteral("Formas de Pagamento"),
         QStringLiteral("select for_001, for_002, b_fiado, cast(fn_situacoes(sit_001)  as varchar(100)) as desc_status "
                        "from formapgto"),
         {0, 1, 2, 3}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Gerar Financeiro"),
          QStringLiteral("Status")},
         1, emp, {}, {}, QStringLiteral("TfrmDetalheFormaPgto"), QStringLiteral("for_001"), {}},
        {QStringLiteral("TfrmConsConta"), QStringLiteral("Contas"),
         QStringLiteral("select c.id_conta, c.descricao,  cast(case when c.b_pagar then 'SIM' else 'NÃO' end as "
                        "varchar(3))as b_pagar,  cast(case when c.b_receber then 'SIM' else 'NÃO' end as varchar(3)) "
                        "as  b_receber,  cast(fn_situacoes(c.id_situacao) as varchar(100)) as status, c.sigla, "
                        "c.nivel  from conta  c "),
         {0, 1, 2, 3, 4}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("C. Pagar"), QStringLiteral("C. Receber"),
          QStringLiteral("Status")},
         1, idEmpresa, {}, {}, QStringLiteral("TfrmDetalheConta"), QStringLiteral("id_conta"), {}},
        // "Banco" is the bank's name from banco; contacorrente has an old column of that name, which a
        // search by the output name would compare instead.
        {QStringLiteral("TfrmConsContaCorrente"), QStringLiteral("Conta Corrente"),
         QStringLiteral(" select c.id_contacorrente,  c.agencia, c.conta, b.banco_descricao as Banco, c.saldo,  "
                        "cast(fn_situacoes(id_situacao) as varchar(100)) as status  from contacorrente c join banco b "
                        "on b.id_banco = c.id_banco "),
         {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3},
         {QStringLiteral("Código"), QStringLiteral("Agência"), QStringLiteral("Conta"), QStringLiteral("Banco"),
          QStringLiteral("Saldo"), QStringLiteral("Status")},
         1, idEmpresa, {}, {{3, QStringLiteral("b.banco_descricao")}}, QStringLiteral("TfrmDetalheContaCorrente"),
         QStringLiteral("id_contacorrente"), {}},
        {QStringLiteral("TfrmConsCondicaoPagamento"), QStringLiteral("Condição de Pagamento"),
         QStringLiteral(" select id_condicaopagamento, descricao, numero_parcelas,  fn_situacoes(id_situacao) as "
                        "desc_situacao  from condicaopagamento"),
         {0, 1, 2, 3}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Nro. Parcelas"),
          QStringLiteral("Status")},
         1, idEmpresa, {}, {}, QStringLiteral("TfrmDetalheCondicaoPagamento"), QStringLiteral("id_condicaopagamento"),
         {}},
        {QStringLiteral("TfrmConsCliente"), QStringLiteral("Clientes"),
         QStringLiteral("select cli_001, emp_001, Cli_002,  CLI_012, CLI_013, codigo_fidelidade, cidade_desc, idgrupo,  "
                        "cast(fn_situacoes(SIT_001) as varchar(100)) as situacao from clientes "),
         {0, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 3, 4, 5, 6},
         {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
          QStringLiteral("Cód. Fidelidade"), QStringLiteral("Cidade"), QStringLiteral("Grupo Cliente"),
          QStringLiteral("Status")},
         1, emp, QStringLiteral("cli_001"), {}, QStringLiteral("TfrmDetalheCliente"), QStringLiteral("cli_001"),
         {V::Direito({QStringLiteral("b_acesso_clientes")})},
         // The customer's group by its name, among the company's active groups.
         {7, QStringLiteral("select idgrupo, nomegrupo from grupocliente where emp_001 = :id_empresa and sit_001 = 4")}},
        {QStringLiteral("TfrmConsFornecedor"), QStringLiteral("Fornecedores"),
         QStringLiteral("select id_fornecedor, nome_fantasia, razao_social,  cast(case when tipo_pessoa='J' then "
                        "'Jurídica' else 'Física' end as varchar(10)) as tipo_p,  cnpj, cpf, nome_contato1, telefone1, "
                        "telefone2, celular1,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from "
                        "fornecedor "),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 4, 5, 6, 7},
         {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"), QStringLiteral("Tipo"),
          QStringLiteral("CNPJ"), QStringLiteral("CPF"), QStringLiteral("Contato"), QStringLiteral("Telefone 1"),
          QStringLiteral("Telefone 2"), QStringLiteral("Celular"), QStringLiteral("Status")},
         1, idEmpresa, {}, {}, QStringLiteral("TfrmDetalheFornecedor"), QStringLiteral("id_fornecedor"), {}},
        {QStringLiteral("TfrmConsBairro"), QStringLiteral("Bairro"),
         QStringLiteral("select bai_001, emp_001, bai_002, bai_003,sit_001,  fn_situacoes(sit_001) as situacao_desc from "
                        "bairro"),
         {0, 2, 3, 5}, {0, 2, 3},
         {QStringLiteral("Código"), QStringLiteral("Bairro"), QStringLiteral("Taxa"), QStringLiteral("Status")}, 1, emp,
         {}, {}, QStringLiteral("TfrmDetalheBairro"), QStringLiteral("bai_001"), {}},
        {QStringLiteral("TfrmConsCidade"), QStringLiteral("Cidades"),
         QStringLiteral("select c.cid_001, c.cid_002, c.cid_003, e.est_003 from cidades c join estados e on "
                        "c.est_001=e.est_001"),
         {0, 1, 2, 3}, {1, 2},
         {QStringLiteral("Código"), QStringLiteral("Cidade"), QStringLiteral("Código IBGE"), QStringLiteral("UF")}, 0,
         {}, {}, {}, QStringLiteral("TfrmDetalheCidade"), QStringLiteral("cid_001"), {}},
        {QStringLiteral("TfrmConsSetor"), QStringLiteral("Setor de Estoque"),
         QStringLiteral("select id_setor, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao  from "
                        "setor_estoque"),
         {0, 1, 2}, {0, 1}, {QStringLiteral("Código"), QStringLiteral("Setor"), QStringLiteral("Status")}, 1,
         QStringLiteral("id_empresa=:id_empresa"), {}, {}, QStringLiteral("TfrmDetalheSetor"), QStringLiteral("id_setor"),
         {}},
        {QStringLiteral("TfrmConsGrupoCliente"), QStringLiteral("Grupo de Cliente"),
         QStringLiteral(" select idgrupo, nomegrupo, sit_001, emp_001 from grupocliente "), {}, {0, 1},
         {QStringLiteral("Código"), QStringLiteral("Nome Grupo de Cliente")}, 1, emp, {}, {},
         QStringLiteral("TfrmDetalheGrupoCliente"), QStringLiteral("idgrupo"), {}},
        {QStringLiteral("TfrmConsPromocao"), QStringLiteral("Promoções"),
         QStringLiteral("select p.id_promocao, p.descricao, p.desconto,  c.cat_002, m.mat_003, "
                        "fn_situacoes(p.id_situacao) as desc_situacao  from promocao p  left join categoria c on "
                        "c.cat_001=p.id_categoria and c.emp_001=p.id_empresa  left join materiais m on "
                        "m.mat_001=p.id_produto and m.emp_001=p.id_empresa"),
         {0, 1, 2, 3, 4, 5}, {0, 1, 3, 4},
         {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Desconto"), QStringLiteral("Categoria"),
          QStringLiteral("Produto"), QStringLiteral("Status")},
         1, idEmpresa, {}, {}, QStringLiteral("TfrmDetalhePromocao"), QStringLiteral("id_promocao"),
         {V::Autorizacao(QStringLiteral("b_acesso_promocao"))}},
    };
}

// One table for the whole program, created on first use, so modules may install openers before any
// list exists. A list consults it at each opening, so a change also reaches lists already on
// screen.
QHash<QString, TfrmConsCadastro::TAbrirRegistro>& abridoresInstalados()
{
    static QHash<QString, TfrmConsCadastro::TAbrirRegistro> abridores;
    return abridores;
}

}  // namespace

QString TituloExportar(const QString& formulario)
{
    // A list missing here gets an empty title, which is also what keeps the export button from
    // being created.
    static const QHash<QString, QString> titulos = {
        {QStringLiteral("TfrmConsCliente"), QStringLiteral("Exportar Clientes")},
        {QStringLiteral("TfrmConsFornecedor"), QStringLiteral("Exportar Produtos")},
        {QStringLiteral("TfrmConsConta"), QStringLiteral("Exportar Plano de Contas")},
    };
    return titulos.value(formulario);
}

const QList<TListaCadastro>& ListasCadastro()
{
    // Built once, on the first call, and never changed afterwards, so the pointers ListaCadastro
    // returns into it stay valid for the rest of the run.
    static const QList<TListaCadastro> listas = montarListas();
    return listas;
}

const TListaCadastro* ListaCadastro(const QString& formulario)
{
    // The comparison is exact and case-sensitive; callers must be ready for nullptr on an unknown
    // name.
    for (const TListaCadastro& l : ListasCadastro())
        if (l.formulario == formulario)
            return &l;
    return nullptr;
}

// The base class is built before the member lista exists, so its arguments have to come from the
// parameter lista_. The form then keeps its own copy and no longer depends on the caller's object.
TfrmConsCadastro::TfrmConsCadastro(QWidget* sender, const TListaCadastro& lista_)
    : TfrmModeloConsultaTabelaUnica(sender, lista_.sql, lista_.visiveis, lista_.filtro, lista_.legendas,
                                    lista_.filtroPadrao, lista_.where, lista_.orderBy, 0, 0),
      lista(lista_)
{
    // The name the main window's actions find an open list by ("frmConsFormaPgto").
    setObjectName(lista.formulario.mid(1));
    setWindowTitle(lista.legenda);
    // Set after the base constructor because it is no argument of it; lists without special search
    // expressions assign an empty map.
    expressoes_busca = lista.expressoesBusca;
    lerDescricoes();
    // For the other lists btExportar stays null, so code that uses the button must test it first.
    if (!TituloExportar(lista.formulario).isEmpty()) {
        btExportar = NovoBotao(QStringLiteral("btExportar"), QStringLiteral("Exportar"));
        btExportar->setToolTip(QStringLiteral("Exportar registros"));
        connect(btExportar, &QPushButton::clicked, this,
                [this] { plat::ExecutarComando([this] { btExportarClick(); }); });
    }
}

void TfrmConsCadastro::lerDescricoes()
{
    const TListaCadastro::TDescricoes& d = lista.descricoes;
    // The default campo of -1 means no column is replaced by names, and no query is made.
    if (d.campo < 0)
        return;
    plat::Consulta q;
    q.definirSQL(d.sql);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    QHash<QString, QString> nomes;
    // Column 0 is the key and column 1 the name, both kept as text: a group 3 called "VIP" becomes
    // "3" -> "VIP". If a key came twice, the later row would win.
    for (q.primeiro(); !q.fim(); q.proximo())
        nomes.insert(plat::VariantTexto(q.valor(0)), plat::VariantTexto(q.valor(1)));
    // Hands over a whole new map, so a group deleted or made inactive since the last reading is no
    // longer in it; with no rows the map is empty.
    dsConsulta->definirDescricoes(d.campo, nomes);
}

void TfrmConsCadastro::btExportarClick()
{
    const QString titulo = TituloExportar(lista.formulario);
    // The method is public and can be called without the button, so the title is tested again and
    // a list without an export does nothing.
    if (!titulo.isEmpty())
        ExportarGradeLista(*dsConsulta, titulo);
}

void TfrmConsCadastro::DefinirAbrirRegistro(const QString& registro, TAbrirRegistro abrir)
{
    // Installing under a name already present replaces the earlier opener; removing a name that is
    // not there has no effect.
    if (abrir)
        abridoresInstalados().insert(registro, std::move(abrir));
    else
        abridoresInstalados().remove(registro);
}

void TfrmConsCadastro::abrirRegistro(int id)
{
    // The key is the record form's class name, not the list's. When it is missing, AbrirProvisorio
    // runs the entry's checks and never returns, so the list is read again only after an installed
    // opener has come back normally. An exception from the opener skips the rereading too.
    const auto abridor = abridoresInstalados().constFind(lista.registro);
    if (abridor != abridoresInstalados().constEnd())
        (*abridor)(this, lista, id);
    else
        AbrirProvisorio(this, lista.registro, {id}, lista.verificacoesRegistro);
    // The record form may have saved, inactivated or deleted a row.
    qrConsulta.fechar();
    // The names come before the rows, so a customer group created or renamed in the meantime is
    // already known when the list is shown again.
    lerDescricoes();
    AbrirConsulta();
}

void TfrmConsCadastro::btNovoClick()
{
    abrirRegistro(0);
}

void TfrmConsCadastro::btAbrirRegistroClick()
{
    // An empty list has no current row to take a key from.
    if (Registros() == 0)
        return;
    // campoChave must be a whole-number column of the list's SELECT: a row with cli_001 = 42 opens
    // the customer form on 42, while a value that cannot be converted gives 0, the key of a new
    // record.
    abrirRegistro(ValorCampo(lista.campoChave).toInt());
}

// ListaCadastro's result is dereferenced straight away, so this name must remain among the entries
// of montarListas.
TfrmConsFormaPgto::TfrmConsFormaPgto(QWidget* sender)
    : TfrmConsCadastro(sender, *ListaCadastro(QStringLiteral("TfrmConsFormaPgto")))
{
}

// The same condition holds here: the entry "TfrmConsGrupoCliente" has to exist before the base
// class can be built.
TfrmConsGrupoCliente::TfrmConsGrupoCliente(QWidget* sender)
    : TfrmConsCadastro(sender, *ListaCadastro(QStringLiteral("TfrmConsGrupoCliente")))
{
}

void AbrirListaCadastro(QWidget* dono, const QString& formulario)
{
    const TListaCadastro* lista = ListaCadastro(formulario);
    // An unknown name is reported with the name in the message, before any window is created.
    if (!lista)
        throw plat::Erro(QStringLiteral("Lista \"%1\" não existe.").arg(formulario));
    // The unique_ptr destroys the form when the modal run ends, even by exception, instead of
    // leaving it to pile up until the owner goes; a destroyed Qt child detaches itself from its
    // parent, so it is not deleted twice.
    auto f = std::make_unique<TfrmConsCadastro>(dono, *lista);
    plat::ExecModal(f.get());
}

}  // namespace programa
