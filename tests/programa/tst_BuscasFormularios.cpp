// Every record search of the forms on a real database with a few rows: each is opened the way its form
// opens it (its button, its handler, or the shared helper the form calls), a term is typed into the
// search column a user would pick, and the dialog must list exactly the matching rows of the company,
// in the order of that column, with no database error.
#include "ApoioFechamento.h"
#include "FixtureApp.h"

#include <ApoioCadastros.h>
#include <ApoioRelatorios.h>
#include <FiltroContasPagarTela.h>
#include <BuscaNotaSaida.h>
#include <BuscaProdutoLancamento.h>
#include <CodigoComBusca.h>
#include <IdentificacaoGarcom.h>
#include <ImportacaoNFeEntrada.h>
#include <frmAjusteestoque.h>
#include <frmBuscaRegistro.h>
#include <frmConfiguracao.h>
#include <frmConfirmacaoSenha.h>
#include <frmContasPagarInclusao.h>
#include <frmContasPagarPagamento.h>
#include <frmContasareceberinclusao.h>
#include <frmControleContasPagarEditar.h>
#include <frmControleDelivery.h>
#include <frmControleDeliveryDetalheVenda.h>
#include <frmControleDevolucaoFechamento.h>
#include <frmControleMesaFechamento.h>
#include <frmControleMesaPessoas.h>
#include <frmControleNotaFiscalEntrada.h>
#include <frmControleNotaFiscalEntradaImportacao.h>
#include <frmControleNotaFiscalSaida.h>
#include <frmDetalheCliente.h>
#include <frmDetalheFormaPgto.h>
#include <frmDetalheFornecedor.h>
#include <frmDetalheNotaEntradaItem.h>
#include <frmDetalheNotaFiscalEntrada.h>
#include <frmDetalheNotaSaida.h>
#include <frmDetalheNotaSaidaItem.h>
#include <frmDetalheProduto.h>
#include <frmDetalhePromocao.h>
#include <frmDetalheUsuario.h>
#include <frmMovimentoEstoque.h>
#include <frmOrcamento.h>
#include <frmPDV.h>
#include <frmPDVCliente.h>
#include <frmRelatorioEstoque.h>
#include <frmRelatorioVendas.h>
#include <frmTransferenciaestoque.h>
#include <frmVendaBalcao.h>
#include <frmVendaBalcaoTouch.h>
#include <frmVendaFiadoCrediario.h>
#include <frmVendaItemFracionado.h>

#include <DecimalTeste.h>
#include <PastaPrograma.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

namespace {

// Drives the forms' record searches against seeded rows and compares what the search dialog lists
// with a fixed answer. SetUp fills the database and registers two modal handlers that act in place
// of the user, one for the password dialog and one for the search dialog. percorrer takes a table
// of cases, puts the column and term in m_coluna and m_termo, and runs the case's opener. The
// search handler reads those two members, searches, and leaves its findings in m_vista, which
// percorrer then checks. The members must therefore be set before the opener runs, since they are
// the only link between a case and the handler.
class BuscasFormularios : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
        inserirUsuario(2, QStringLiteral("JOSE"), QStringLiteral("J2"));
        inserirUsuario(3, QStringLiteral("JOANA"), QStringLiteral("J3"));
        // User 4 is the trap among the users: its name starts with "jo" and it is given both the
        // waiter and the salesman flag below, yet no case expects it in a result. The final
        // argument 3 sets it apart from the other users.
        inserirUsuario(4, QStringLiteral("JOAO"), QStringLiteral("J4"), 3);
        inserirUsuario(5, QStringLiteral("PEDRO"), QStringLiteral("P5"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // One batch seeds the tables the searches read. The loop at its start turns on the boolean
        // columns of user 1 except those beginning with b_funcao, where the backslash makes the
        // underscore literal, so the manager gets the rights without becoming a waiter or
        // salesman. Rows are numbered so that order by name often differs from order by id:
        // product 2, "COCA COLA 2 LITROS", sorts before product 1, "COCA COLA LATA". A search that
        // sorted by id would then fail. A new row that matches a term used below changes the
        // expected lists.
        banco->executar(QStringLiteral(
            // The manager may do everything; names without accents, whatever the server's case rules.
            "do $$ declare c text; begin for c in select column_name from information_schema.columns "
            "where table_name = 'usuarios' and data_type = 'boolean' and column_name not like 'b\\_funcao%' loop "
            "execute format('update usuarios set %I = true where usu_001 = 1', c); end loop; end $$;"
            "update usuarios set usu_002 = 'GERENTE GERAL' where usu_001 = 1;"
            "update usuarios set usu_002 = 'JOSE DA SILVA', b_funcao_garcom = true, b_funcao_vendedor = true where usu_001 = 2;"
            "update usuarios set usu_002 = 'JOANA SOUZA', b_funcao_garcom = true where usu_001 = 3;"
            "update usuarios set usu_002 = 'JOAO INATIVO', b_funcao_garcom = true, b_funcao_vendedor = true where usu_001 = 4;"
            "update usuarios set usu_002 = 'PEDRO' where usu_001 = 5;"
            // The read-only reference tables hold only the rows of this test.
            "delete from ceps; delete from cidades; delete from estados; delete from paises; delete from cfop;"
            "delete from cst_icms; delete from csosn_icms; delete from cst_pis; delete from cst_cofins; delete from cst_ipi;"
            "delete from cest; delete from ibpt;"
            "insert into paises values (1058, 'BRASIL');"
            "insert into estados values (11, 'MG', 1058), (26, 'SP', 1058);"
            "insert into cidades values (100, 'BELO HORIZONTE', '3106200', 11), (101, 'BELO VALE', '3106507', 11), "
            "(200, 'SAO PAULO', '3550308', 26);"
            "insert into ceps values (1, '30110-000', 'SAVASSI', 'AVENIDA AFONSO PENA', 100), "
            "(2, '30130-000', 'CENTRO', 'AVENIDA AMAZONAS', 100), (3, '01310-000', 'BELA VISTA', 'RUA AUGUSTA', 200);"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA DE MERCADORIA'), "
            "('6102', 'VENDA INTERESTADUAL'), ('1102', 'COMPRA PARA COMERCIALIZACAO'), ('1949', 'VENDA RECEBIDA EM DEVOLUCAO');"
            "insert into cst_icms values (0, 'TRIBUTADA INTEGRALMENTE'), (20, 'TRIBUTADA COM REDUCAO'), (40, 'ISENTA');"
            "insert into csosn_icms values (101, 'TRIBUTADA COM PERMISSAO DE CREDITO'), "
            "(102, 'TRIBUTADA SEM PERMISSAO DE CREDITO'), (400, 'NAO TRIBUTADA');"
            "insert into cst_pis values (1, 'OPERACAO TRIBUTAVEL BASICA'), (2, 'OPERACAO TRIBUTAVEL DIFERENCIADA'), "
            "(49, 'OUTRAS OPERACOES DE SAIDA');"
            "insert into cst_cofins values (1, 'OPERACAO TRIBUTAVEL BASICA'), (2, 'OPERACAO TRIBUTAVEL DIFERENCIADA'), "
            "(49, 'OUTRAS OPERACOES DE SAIDA');"
            "insert into cst_ipi values (50, 'SAIDA TRIBUTADA'), (53, 'SAIDA NAO TRIBUTADA'), (99, 'OUTRAS SAIDAS');"
            "insert into cest (cest_codigo, ncm_codigo, cest_descricao) values ('0300100', '22021000', 'REFRIGERANTES'), "
            "('0302100', '22030000', 'CERVEJAS'), ('0300200', '22021000', 'REFRESCOS');"
            "insert into ibpt (ncm, descricao) values ('22021000', 'AGUAS MINERAIS E REFRIGERANTES'), "
            "('22030000', 'CERVEJAS DE MALTE'), ('22011000', 'AGUAS MINERAIS NATURAIS');"
            // The shop's registers: in each, rows of the company that match, one that does not, an
            // inactive one and one of the other company that match.
            "insert into clientes (emp_001, cli_001, cli_002, cli_003, cli_012, cli_013, cid_001, cidade_desc, limite_credito, "
            "saldo_atual, sit_001) values (1, 5, 'ANA PAULA', 'ANA PAULA ME', '3133334444', null, 100, null, 100, 0, 4), "
            "(1, 6, 'ANTONIO', 'ANTONIO LTDA', '3155556666', null, null, 'BELO VALE', 0, 0, 4), "
            "(1, 7, 'BETO', 'BETO SA', null, null, 200, null, 0, 0, 4), "
            "(1, 8, 'ANA INATIVA', null, null, null, 100, null, 0, 0, 3), "
            "(2, 9, 'ANA OUTRA', null, null, null, 100, null, 0, 0, 4);"
            "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, tipo_pessoa, cnpj, id_situacao) "
            "values (1, 3, 'DISTRIBUIDORA SUL', 'SUL COMERCIO LTDA', 'J', '11222333000181', 4), "
            "(1, 4, 'DISTRIBUIDORA NORTE', 'NORTE COMERCIO', 'F', null, 4), "
            "(1, 5, 'DISTRIBUIDORA VELHA', 'VELHA LTDA', 'J', null, 3), "
            "(1, 6, 'ATACADO CENTRAL', 'CENTRAL SA', 'J', null, 4), "
            "(2, 7, 'DISTRIBUIDORA OUTRA', 'OUTRA LTDA', 'J', null, 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4), "
            "(1, 2, 'QUILO', 'KG', 4), (2, 1, 'UNIDADE', 'UN', 4);"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'BEBIDAS', 4), "
            "(1, 2, 'BEBIDAS QUENTES', 4), (1, 3, 'PRATOS', 4), (1, 4, 'BEBIDAS VELHAS', 3), (2, 9, 'BEBIDAS OUTRA', 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) values (1, 1, 'ESTOQUE GERAL', 4), "
            "(2, 1, 'ESTOQUE COZINHA', 4), (3, 1, 'BAR', 4), (4, 1, 'ESTOQUE VELHO', 3), (1, 2, 'ESTOQUE OUTRA', 4);"
            "insert into materiais (emp_001, mat_001, mat_004, mat_003, gtin, mat_012, mat_008, mat_006, mat_018, uni_001, "
            "cat_001, id_setor, sit_001, disponivel, tipo, mtp_001) values "
            "(1, 1, '001', 'COCA COLA LATA', '7894900011517', 2.50, 5.00, 0, 0, 1, 1, 1, 4, true, 'P', 1), "
            "(1, 2, '002', 'COCA COLA 2 LITROS', '7894900027013', 5.00, 10.00, 0, 0, 1, 1, 1, 4, true, 'P', 1), "
            "(1, 3, '003', 'PASTEL DE CARNE', null, 3.00, 7.00, 0, 0, 1, 3, 1, 4, true, 'P', 1), "
            "(1, 4, '004', 'COCA ZERO INATIVA', null, 2.00, 5.00, 0, 0, 1, 1, 1, 3, true, 'P', 1), "
            "(2, 5, '005', 'COCA OUTRA EMPRESA', null, 2.00, 5.00, 0, 0, 1, 9, 1, 4, true, 'P', 1);"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 1, 1, 10), "
            "(2, 1, 1, 5), (3, 1, 1, 2), (4, 1, 1, 1), (5, 1, 2, 1);"
            "insert into composicao (id_empresa, id_composicao, codigo_ref, descricao, id_unidade, valor_custo, id_setor, "
            "id_situacao) values (1, 1, 'F1', 'FARINHA DE TRIGO', 2, 5.00, 1, 4), (1, 2, 'F2', 'FARINHA DE MANDIOCA', 2, 4.00, 1, 4), "
            "(1, 3, 'O1', 'OVOS', 1, 0.50, 1, 4), (1, 4, 'F4', 'FARINHA VELHA', 2, 1.00, 1, 3), "
            "(2, 5, 'F5', 'FARINHA OUTRA', 1, 1.00, 1, 4);"
            "insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) values (1, 1, 1, 10), "
            "(2, 1, 1, 3), (3, 1, 1, 12), (4, 1, 1, 1);"
            "insert into conta (id_empresa, id_conta, nivel, descricao, sigla, b_pagar, b_receber, id_situacao) values "
            "(1, 1, '1', 'DESPESAS FIXAS', 'DF', true, false, 4), (1, 2, '1.1', 'DESPESAS COM ALUGUEL', 'DA', true, false, 4), "
            "(1, 3, '2', 'RECEITAS DE VENDAS', 'RV', false, true, 4), (1, 4, '1.2', 'DESPESAS ANTIGAS', 'DX', true, false, 3), "
            "(2, 5, '1', 'DESPESAS OUTRA', 'DO', true, false, 4);"
            "insert into banco (cod_banco, banco_descricao) values (9999, 'BANCO DO TESTE');"
            "insert into contacorrente (id_empresa, id_contacorrente, id_banco, banco, agencia, conta, id_situacao) "
            "select e, c, (select min(id_banco) from banco where cod_banco = 9999), b, a, n, s from (values "
            "(1, 1, 'BANCO DO BRASIL', '1234', '11111-1', 4), (1, 2, 'BANCO INTER', '0001', '22222-2', 4), "
            "(1, 3, 'CAIXA', '0100', '33333-3', 4), (1, 4, 'BANCO VELHO', '0200', '44444-4', 3), "
            "(2, 5, 'BANCO OUTRO', '0300', '55555-5', 4)) as v (e, c, b, a, n, s);"
            "insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (1, 1, 'CENTRO', 5.00, 4), "
            "(1, 2, 'CENTRO HISTORICO', 7.00, 4), (1, 3, 'SAVASSI', 6.00, 4), (1, 4, 'CENTRO VELHO', 5.00, 3), "
            "(2, 5, 'CENTRO OUTRO', 5.00, 4);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, sit_001) values (1, 1, 'DINHEIRO', 1, 4);"
            // An open table sale, a counter sale and an outgoing and incoming note to open the forms on.
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 01', 1, 8);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, cli_001) values "
            "(1, 1, 'M', 11, 8, 5.00, 101, localtimestamp, 0), (1, 2, 'B', null, 0, 0, 102, localtimestamp, 0);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001, "
            "data_hora_lancamento) values (1, 1, 1, 1, 1, 5.00, 5.00, 4, 2, localtimestamp);"
            "insert into nota_saida (id_empresa, id_nota_saida, id_cliente, id_usuario, numero, serie, modelo_especie, "
            "finalidade, cfop) values (1, 1, 5, 1, 1, 1, 6, 0, '5102');"
            "insert into nota_entrada (id_empresa, id_nota_entrada, id_fornecedor, id_usuario, numero, serie, cfop, "
            "data_emissao, data_entrada, id_situacao) values (1, 1, 3, 1, 10, 1, '1102', current_date, current_date, 0);"
            "insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor_nota, descricao, valor, "
            "data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, id_situacao) values "
            "(1, 3, 1, current_date, 10, 20.00, 'COMPRA', 20.00, current_date + 30, '10/1', 0, 1, 1, 0, 4);"));
        abrirMenuComoCaixa();
        // Set after the menu is opened, so these values stand whatever that step stored. They
        // follow user 1 as seeded: the login is still GERENTE, while the batch above changed the
        // name to GERENTE GERAL.
        Projeto.sLoginUsuario = QStringLiteral("GERENTE");
        Projeto.sUsuario = QStringLiteral("GERENTE GERAL");

        // The rights asked again are confirmed by the manager.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
            // The cast is unchecked and relies on the handler being registered under this same
            // class name.
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            c->edUsuario->setText(QStringLiteral("gerente"));
            c->edSenha->setText(QStringLiteral("G1"));
            c->btConfirmaClick();
            // Hands back the result that the confirm handler left on the dialog instead of a fixed
            // Accepted, so the form's own check of user and password decides.
            return c->result();
        });
        // Plays the user in the search dialog: choose the column, type the term, search, note the
        // rows, cancel. It captures the fixture and writes to m_vista, so it may run only while
        // this test object is alive.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [this](QDialog* d) {
            auto* b = static_cast<TfrmBuscaRegistro*>(d);
            // Counted before the early return below, so a dialog that lacks the wanted column
            // still counts as opened and the failure points to the column instead.
            ++m_vista.aberturas;
            // A null or empty caption keeps the column the form preselected, which tests that
            // choice too.
            if (m_coluna && *m_coluna) {
                // findText matches the whole caption, case and accents included, so a case must
                // spell it as its form does: most say "Descrição", but the account search of the
                // payment form says "Descricao".
                const int item = b->cbCampoFiltro->findText(QString::fromUtf8(m_coluna));
                if (item < 0) {
                    // A missing caption is reported as the error of the search. Going on with
                    // index -1 would clear the combo box and search on no column, hiding the real
                    // cause.
                    m_vista.erro = QStringLiteral("no search column ") + QString::fromUtf8(m_coluna);
                    return int(QDialog::Rejected);
                }
                b->cbCampoFiltro->setCurrentIndex(item);
            }
            // With the box cleared the expected lists hold only texts that begin with the term.
            // For "trib", CSOSN 101 and 102 are listed, but 400, "NAO TRIBUTADA", is not, although
            // it contains the term. The terms are typed in lower case against upper-case rows, so
            // the search must ignore case as well.
            b->ckTermoParcialBusca->setChecked(false);
            b->edBusca->setText(QString::fromUtf8(m_termo));
            try {
                b->btPesquisarClick();
            } catch (const std::exception& e) {
                // Kept as text instead of letting the exception run on through the form's code, so
                // percorrer can report it beside the rows for the same case.
                m_vista.erro = QString::fromUtf8(e.what());
            }
            // Reads the column the form asked to have returned, not the one searched. That is why
            // the same products are expected as "2" and "1" from some forms and as "002" and "001"
            // from others. Trimming keeps padding around a stored code out of the comparison.
            for (int i = 0; i < b->dsBusca->linhas(); ++i)
                m_vista.valores << plat::VariantTexto(b->dsBusca->valor(i, b->iretorno)).trimmed();
            // The dialog ends as cancelled, with Tag at zero and no row chosen. The cases check
            // what is listed, not what a form does with a chosen record.
            b->Tag = 0;
            return int(QDialog::Rejected);
        });
    }

    // What a search showed: how many dialogs opened, the error of the search, the returned column of
    // the rows found.
    struct Vista {
        // Must be exactly 1 after a case: 0 means that the form did not reach its search, 2 that
        // it opened it again.
        int aberturas = 0;
        // Empty means that the column was found and the search ran without an exception.
        QString erro;
        // In the order of the rows in the dialog, which is part of what is compared.
        QStringList valores;
    };

    // One search: how its form opens it, the caption of the search column chosen (empty for the one the
    // form preselects), the term typed and the values of the returned column the dialog must list.
    struct Caso {
        // Shown in the trace of a failure, which is the only way to tell which row of the table
        // failed.
        const char* nome;
        // Builds the form, triggers its search and normally destroys the form on return. The
        // findings outlive it because the handler stores them in the fixture.
        std::function<void()> abrir;
        // Caption as the combo box shows it, in UTF-8; an empty string stands for the preselected
        // column.
        const char* coluna;
        const char* termo;
        // Values of the returned column, in the order the rows must appear.
        QStringList esperados;
    };

    // Runs the cases one after another in the same database and the same program state. The checks
    // do not stop the loop, so one broken form does not hide the results of those after it.
    void percorrer(const QList<Caso>& casos)
    {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Done before each opener because the cases share one process, and a case must not
            // depend on a term typed in an earlier one.
            TfrmBuscaRegistro::EsquecerTermos();
            // Without the reset the openings would add up, the second case reading 2, and the rows
            // of one search would be appended to those of the one before.
            m_vista = {};
            // Only pointers are stored. They refer to string literals of the case table, so they
            // stay valid while the handler uses them.
            m_coluna = c.coluna;
            m_termo = c.termo;
            try {
                c.abrir();
            } catch (const std::exception& e) {
                // An exception from the form fails this case and lets the next one run. The checks
                // below still apply, so the output also shows whether the dialog had opened by
                // then.
                ADD_FAILURE() << "the form failed: " << e.what();
            }
            EXPECT_EQ(m_vista.aberturas, 1);
            EXPECT_EQ(m_vista.erro.toStdString(), "");
            // Joined into one string, so order, missing rows and extra rows are checked at once
            // and a failure prints both lists. "5,6" and "6,5" are different results.
            EXPECT_EQ(m_vista.valores.join(QLatin1Char(',')).toStdString(), c.esperados.join(QLatin1Char(',')).toStdString());
        }
        // Nothing reached the error report either.
        QFile erros(plat::CaminhoPrograma(QStringLiteral("Log/erros.log")));
        // The log may not exist when nothing was reported, so failing to open it is not an error.
        // It is read once after the loop, which means that a line found here can come from
        // whichever case wrote it.
        if (erros.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(erros.readAll().toStdString(), "");
        }
    }

    // Presses a button by its object name, for forms whose search is reached through the button
    // itself. A failed assertion returns from this function only; the calling lambda goes on, and
    // the case then also fails for having opened no dialog.
    static void clicar(QWidget& janela, const char* botao)
    {
        auto* b = janela.findChild<QPushButton*>(QString::fromLatin1(botao));
        ASSERT_NE(b, nullptr) << botao;
        // QPushButton::click does nothing on a disabled button, so without this check the only
        // symptom would be a count of 0 openings.
        ASSERT_TRUE(b->isEnabled()) << botao;
        b->click();
    }

    Vista m_vista;
    const char* m_coluna = nullptr;
    const char* m_termo = nullptr;
};

// Customers of company 1 for "an", by name: ANA PAULA (5), ANTONIO (6). BETO does not match, 8 is
// inactive and 9 belongs to company 2. The same pair answers "belo" in the city column of the PDV
// customer search: customer 5 has the city through cid_001 (BELO HORIZONTE), customer 6 only as
// text in cidade_desc (BELO VALE), so that search must cover both.
const QStringList kClientesAtivos = {"5", "6"};
// For searches that also list inactive customers, such as those of reports and note lists. ANA
// INATIVA (8) sorts before ANA PAULA (5), so the inactive row comes first.
const QStringList kClientesTodos = {"8", "5", "6"};
// Suppliers for "distri", by name: DISTRIBUIDORA NORTE (4) comes before DISTRIBUIDORA SUL (3), the
// reverse of their ids.
const QStringList kFornecedoresAtivos = {"4", "3"};
// Adds the inactive DISTRIBUIDORA VELHA (5), which sorts last. Supplier 7 also matches but belongs
// to company 2.
const QStringList kFornecedoresTodos = {"4", "3", "5"};
// CFOPs for "venda", ordered by description: VENDA DE MERCADORIA, VENDA INTERESTADUAL, VENDA
// RECEBIDA EM DEVOLUCAO. Ordered by code, 1949 would come first, so the list also shows which
// column sorts.
const QStringList kCfops = {"5102", "6102", "1949"};

// Searches of the outgoing and incoming notes, their items, their lists and the import. The local
// helpers build a new form for each call and destroy it when they return, so no case inherits the
// state of another.
TEST_F(BuscasFormularios, NotasFiscais)
{
    // Takes a callback because one form offers several searches through its own handlers. The
    // callback runs while the form is alive and must not keep a reference to it.
    const auto notaSaida = [](const std::function<void(TfrmDetalheNotaSaida&)>& f) {
        TfrmDetalheNotaSaida n(nullptr, 1, 0);
        f(n);
    };
    // Here most searches share one method, Buscar, and the text passed to it picks the table, so
    // each key needs its own case.
    const auto itemSaida = [](const std::function<void(TfrmDetalheNotaSaidaItem&)>& f) {
        TfrmDetalheNotaSaidaItem n(nullptr, 1, 0);
        f(n);
    };
    const auto listaSaida = [](const char* botao) {
        TfrmControleNotaFiscalSaida l(nullptr, 1);
        clicar(l, botao);
    };
    const auto notaEntrada = [](const char* botao) {
        TfrmDetalheNotaFiscalEntrada n(nullptr, 1, 0);
        clicar(n, botao);
    };
    // The default of -1 leaves the item type as the form sets it. A value of zero or more is
    // selected first, because the raw material search is tried with index 1.
    const auto itemEntrada = [](const char* botao, int tipo = -1) {
        TfrmDetalheNotaEntradaItem n(nullptr, 1, 0);
        if (tipo >= 0) {
            auto* cb = n.findChild<QComboBox*>(QStringLiteral("cbTipoItem"));
            ASSERT_NE(cb, nullptr);
            cb->setCurrentIndex(tipo);
        }
        clicar(n, botao);
    };
    // The item type steers the same product button: "M" must list products (002, 001) and "C" raw
    // materials (F2, F1). The category search has its own button and is tried with "M" only.
    const auto importacao = [](const char* tipo, bool categoria) {
        TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
        nfentrada::TItemImportado item;
        item.tipo_item = QString::fromLatin1(tipo);
        // The item has to be in the list before Mostrar is called, so that the grid has a row 0
        // for setCurrentCell to select. Without a current row the buttons would have no item to
        // search for.
        f.importacao.cdsNotaEntradaItem << item;
        f.Mostrar();
        f.grdItens->setCurrentCell(0, 0);
        if (categoria)
            f.btBuscaCategoriaClick();
        else
            f.btBuscaProdutoClick();
    };
    // Where two rows share their first words, the next one settles the order: CST 20, "TRIBUTADA
    // COM REDUCAO", precedes 0, "TRIBUTADA INTEGRALMENTE". The CFOP search of the incoming notes
    // list is the exception among the CFOP cases: it expects 5102 and 6102 without 1949.
    percorrer({
        {"outgoing note: customer", [&] { notaSaida([](auto& n) { n.btBuscaClienteClick(); }); }, "Cliente", "an",
         kClientesAtivos},
        {"outgoing note: CFOP", [&] { notaSaida([](auto& n) { n.btBuscaCfopClick(); }); }, "Descrição", "venda", kCfops},
        {"outgoing note: carrier", [&] { notaSaida([](auto& n) { n.btBuscaTransportadorClick(); }); }, "Fornecedor", "distri",
         kFornecedoresAtivos},
        {"outgoing item: product", [&] { itemSaida([](auto& n) { n.btBuscaProdutoClick(); }); }, "Produto", "coca",
         {"2", "1"}},
        {"outgoing item: CST", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cst")); }); }, "Descrição", "trib",
         {"20", "0"}},
        {"outgoing item: CSOSN", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("csosn")); }); }, "Descrição", "trib",
         {"101", "102"}},
        {"outgoing item: CFOP", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cfop")); }); }, "Descrição", "venda",
         kCfops},
        {"outgoing item: CST PIS", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cst_pis")); }); }, "Descrição",
         "oper", {"1", "2"}},
        {"outgoing item: CST COFINS", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cst_cofins")); }); },
         "Descrição", "oper", {"1", "2"}},
        {"outgoing item: CST IPI", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cst_ipi")); }); }, "Descrição",
         "saida", {"53", "50"}},
        {"outgoing item: CEST", [&] { itemSaida([](auto& n) { n.Buscar(QStringLiteral("cest")); }); }, "Descrição", "ref",
         {"0300200", "0300100"}},
        {"outgoing notes list: customer", [&] { listaSaida("btBuscaCliente"); }, "Cliente", "an", kClientesTodos},
        {"outgoing notes list: CFOP", [&] { listaSaida("btBuscaCFOP"); }, "Descrição", "venda", kCfops},
        {"incoming note: supplier", [&] { notaEntrada("btBuscaFornecedor"); }, "", "distri", kFornecedoresAtivos},
        {"incoming note: carrier", [&] { notaEntrada("btBuscaTransportador"); }, "", "distri", kFornecedoresAtivos},
        {"incoming note: CFOP", [&] { notaEntrada("btBuscaCfop"); }, "", "venda", kCfops},
        {"incoming item: CST", [&] { itemEntrada("btBuscaCst"); }, "", "trib", {"20", "0"}},
        {"incoming item: CSOSN", [&] { itemEntrada("btBuscaCsosn"); }, "", "trib", {"101", "102"}},
        {"incoming item: CST PIS", [&] { itemEntrada("btBuscaCstPis"); }, "", "oper", {"1", "2"}},
        {"incoming item: CST COFINS", [&] { itemEntrada("btBuscaCstCofins"); }, "", "oper", {"1", "2"}},
        {"incoming item: CFOP", [&] { itemEntrada("btBuscaCfop"); }, "", "venda", kCfops},
        {"incoming item: CEST", [&] { itemEntrada("btBuscaCest"); }, "Descrição", "ref", {"0300200", "0300100"}},
        {"incoming item: product", [&] { itemEntrada("btBuscaProduto"); }, "", "coca", {"2", "1"}},
        {"incoming item: raw material", [&] { itemEntrada("btBuscaMateriaPrima", 1); }, "", "farinha", {"2", "1"}},
        {"incoming notes list: supplier", [] { TfrmControleNotaFiscalEntrada(nullptr, 1).btBuscaFornecedorClick(); }, "",
         "distri", kFornecedoresAtivos},
        {"incoming notes list: CFOP", [] { TfrmControleNotaFiscalEntrada(nullptr, 1).btBuscaCfopClick(); }, "", "venda",
         {"5102", "6102"}},
        {"import: product", [&] { importacao("M", false); }, "", "coca", {"002", "001"}},
        {"import: raw material", [&] { importacao("C", false); }, "", "farinha", {"F2", "F1"}},
        {"import: category", [&] { importacao("M", true); }, "", "beb", {"1", "2"}},
    });
}

// Products for "coca" in forms that return the code: "COCA COLA 2 LITROS" (002) sorts before "COCA
// COLA LATA" (001), as a digit comes before a letter. Product 003 does not match, 004 is inactive
// and 005 belongs to company 2.
const QStringList kProdutos = {"002", "001"};

// Searches of the registers, the payables, the stock forms and the reports. Where a form has an
// edit or new step, the helper runs it before the search, in the order a user would.
TEST_F(BuscasFormularios, Cadastros)
{
    // The seed gives no id for the payable, so it is read back here. Only one was inserted by
    // SetUp, which makes the minimum that row.
    const int cpagar = banco->valor(QStringLiteral("select min(id_cpagar) from cpagar")).toInt();
    const auto produto = [](const std::function<void(TfrmDetalheProduto&)>& f) {
        TfrmDetalheProduto p(nullptr, 1);
        p.btEditarClick();
        f(p);
    };
    const auto cliente = [](const std::function<void(TfrmDetalheCliente&)>& f) {
        TfrmDetalheCliente c(nullptr, 0);
        f(c);
    };
    const auto fornecedor = [](const std::function<void(TfrmDetalheFornecedor&)>& f) {
        TfrmDetalheFornecedor c(nullptr, 0);
        f(c);
    };
    const auto formaPgto = [](const std::function<void(TfrmDetalheFormaPgto&)>& f) {
        TfrmDetalheFormaPgto c(nullptr, 0);
        f(c);
    };
    const auto promocao = [](const std::function<void(TfrmDetalhePromocao&)>& f) {
        TfrmDetalhePromocao p(nullptr, QStringLiteral("id_promocao"), QStringLiteral("id_situacao"), 0, true, true, true);
        f(p);
    };
    const auto configuracao = [](const std::function<void(TfrmConfiguracao&)>& f) {
        TfrmConfiguracao c(nullptr, true, -1, false);
        f(c);
    };
    // Edit mode is entered before the click, because clicar requires an enabled button. The id is
    // captured by value, so the lambda does not depend on the local variable.
    const auto editorContaPagar = [cpagar](const char* botao) {
        TfrmControleContasPagarEditar f(nullptr, cpagar);
        f.btEditarClick();
        clicar(f, botao);
    };
    const auto inclusaoContaPagar = [](const std::function<void(TfrmContasPagarInclusao&)>& f) {
        TfrmContasPagarInclusao c(nullptr, 1, 0, testsupport::D("10.00"), 0);
        f(c);
    };
    // The filter is tested without its form, on a bare widget and grid. The declaration order
    // matters: the filter is destroyed before the window it was given, and the window deletes the
    // grid layout it owns.
    const auto filtroContasPagar = [](bool conta) {
        QWidget janela;
        auto* grade = new QGridLayout(&janela);
        TFiltroContasPagarTela filtro(&janela, grade, {"rbIntervalo", "edFornecedor", "edConta", "btFiltrar"});
        (conta ? filtro.buscaConta : filtro.buscaFornecedor)->Buscar();
    };
    // Sector 1 is looked up by the id stored with the entry, not by its position in the list, and
    // it is the sector in which the seed places the stock. Index 0 then lists products and index 1
    // ingredients, so both choices must precede the search.
    const auto transferencia = [](bool ingredientes) {
        TfrmTransferenciaestoque t(nullptr);
        t.cbOrigem->setCurrentIndex(t.cbOrigem->findData(1));
        t.cbTipoEstoque->setCurrentIndex(ingredientes ? 1 : 0);
        t.btBuscaClick();
    };
    // Accounts for "desp" come as 2, 1, since DESPESAS COM ALUGUEL sorts before DESPESAS FIXAS and
    // the inactive account 4 is left out. The supplier search of the payment form expects only 3,
    // the one of the two active matches seeded with type J and a CNPJ. Several cases call a method
    // on a temporary form, which lives until the end of that statement and so throughout its
    // search.
    percorrer({
        {"product: supplier", [&] { produto([](auto& p) { p.btBuscaFornecedorClick(); }); }, "", "distri", kFornecedoresAtivos},
        {"product: NCM", [&] { produto([](auto& p) { p.btBuscaNcmClick(); }); }, "", "aguas", {"22021000", "22011000"}},
        {"product: CEST", [&] { produto([](auto& p) { p.btBuscaCestClick(); }); }, "", "ref", {"0300200", "0300100"}},
        {"product: component", [&] { produto([](auto& p) { p.btBuscaItemClick(); }); }, "", "coca", kProdutos},
        {"promotion: category", [&] { promocao([](auto& p) { p.btBuscaCategoriaClick(); }); }, "", "beb", {"1", "2"}},
        {"promotion: product", [&] { promocao([](auto& p) { p.btBuscaProdutoClick(); }); }, "", "coca", {"2", "1"}},
        {"user: copy the rights of", [] {
             // The user is opened for editing first. JOANA (3) sorts before JOSE (2), and JOAO,
             // who would stand between them, is left out.
             TfrmDetalheUsuario u(nullptr, 1);
             u.btEditarClick();
             u.btCopiarPermissoesClick();
         }, "Usuário", "jo", {"3", "2"}},
        {"customer: CEP", [&] { cliente([](auto& c) { c.BuscaCEP(); }); }, "Endereço", "avenida", {"30110-000", "30130-000"}},
        {"customer: city", [&] { cliente([](auto& c) { c.BuscaCidade(); }); }, "", "belo", {"100", "101"}},
        {"customer: district", [&] { cliente([](auto& c) { c.BuscaBairro(); }); }, "", "centro", {"1", "2"}},
        {"supplier: CEP", [&] { fornecedor([](auto& f) { f.acBuscaCEPExecute(); }); }, "Endereço", "avenida",
         {"30110-000", "30130-000"}},
        {"supplier: city", [&] { fornecedor([](auto& f) { f.acBuscaCidadeExecute(); }); }, "", "belo", {"100", "101"}},
        {"payment form: account", [&] { formaPgto([](auto& f) { f.btBuscaContaClick(); }); }, "Descricao", "desp", {"2", "1"}},
        {"payment form: supplier", [&] { formaPgto([](auto& f) { f.btBuscaFornecedorClick(); }); }, "Razao Social", "distri",
         {"3"}},
        {"settings: CEP", [&] { configuracao([](auto& c) { c.BuscarCep(); }); }, "Endereço", "avenida",
         {"30110-000", "30130-000"}},
        {"settings: city", [&] { configuracao([](auto& c) { c.BuscarCidade(); }); }, "", "belo", {"100", "101"}},
        {"settings: payables account", [&] { configuracao([](auto& c) { c.BuscarContaPagar(); }); }, "Conta", "desp",
         {"2", "1"}},
        {"settings: CFOP", [&] { configuracao([](auto& c) { c.BuscarCFOP(); }); }, "Descrição", "venda", kCfops},
        {"payable: supplier", [&] { editorContaPagar("btBuscaFornecedor"); }, "Fornecedor", "distri", kFornecedoresAtivos},
        {"payable: account", [&] { editorContaPagar("btBuscaConta"); }, "Conta", "desp", {"2", "1"}},
        {"new payable: supplier", [&] { inclusaoContaPagar([](auto& f) { f.buscaFornecedor->Buscar(); }); }, "", "distri",
         kFornecedoresAtivos},
        {"new payable: account", [&] { inclusaoContaPagar([](auto& f) { f.buscaConta->Buscar(); }); }, "", "desp", {"2", "1"}},
        {"payables filter: supplier", [&] { filtroContasPagar(false); }, "", "distri", kFornecedoresTodos},
        {"payables filter: account", [&] { filtroContasPagar(true); }, "", "desp", {"2", "1"}},
        {"payment of payables: bank account", [cpagar] {
             // The form takes a list of payables, here the seeded one. BANCO DO BRASIL (1)
             // precedes BANCO INTER (2); CAIXA does not match and BANCO VELHO is inactive.
             TfrmContasPagarPagamento f(nullptr, {cpagar}, 1);
             f.buscaContaCorrente->Buscar();
         }, "Banco", "banco", {"1", "2"}},
        {"stock movement: product", [] { TfrmMovimentoEstoque(nullptr, 0, QStringLiteral("E")).btBuscaProdutoClick(); }, "",
         "coca", kProdutos},
        {"stock movement: supplier", [] { TfrmMovimentoEstoque(nullptr, 0, QStringLiteral("E")).btBuscaFornecedorClick(); },
         "", "distri", kFornecedoresAtivos},
        {"stock movement: sector", [] { TfrmMovimentoEstoque(nullptr, 0, QStringLiteral("E")).btBuscaSetorClick(); }, "",
         "estoque", {"2", "1"}},
        {"stock adjustment: product", [] {
             // The adjustment is started and its sector chosen before the search, in that order.
             // Sector 1 is the one where the seeded products have stock.
             TfrmAjusteestoque a(nullptr);
             a.btNovoClick();
             a.cbSetor->setCurrentIndex(a.cbSetor->findData(1));
             a.btBuscaClick();
         }, "", "coca", kProdutos},
        {"stock transfer: product", [&] { transferencia(false); }, "", "coca", kProdutos},
        {"stock transfer: ingredient", [&] { transferencia(true); }, "", "farinha", {"F2", "F1"}},
        {"sales report: customer", [] { TfrmRelatorioVendas(nullptr, 0).btBuscaClienteClick(); }, "", "an", kClientesTodos},
        {"sales report: CFOP", [] { TfrmRelatorioVendas(nullptr, 0).btBuscaCFOPClick(); }, "Descrição", "venda", kCfops},
        {"sales report: supplier", [] { TfrmRelatorioVendas(nullptr, 0).btBuscaFornecedorClick(); }, "", "distri",
         kFornecedoresTodos},
        {"stock report: supplier", [] { TfrmRelatorioEstoque(nullptr, 0).btBuscaFornecedorClick(); }, "", "distri",
         kFornecedoresTodos},
        {"reports: product", [] { relatorios::EscolherProduto(nullptr); }, "", "coca", kProdutos},
    });
}

// Product, waiter and customer searches of the selling screens. Several offer both a search that
// picks an item and a plain look-up, and both must give the same list.
TEST_F(BuscasFormularios, Vendas)
{
    // The text goes into the code field before the action runs, so a case can start from an empty
    // field or from "coca". The handler types the term again in either case; what differs is the
    // state in which the dialog opens, which must still be once.
    const auto pdv = [](const char* termo, bool consulta) {
        TfrmPDV t(nullptr);
        t.edCodProduto->setText(QString::fromLatin1(termo));
        if (consulta)
            t.acConsultarProdutoExecute();
        else
            t.acPesquisarItemExecute();
    };
    percorrer({
        {"PDV: product", [&] { pdv("", false); }, "Produto", "coca", kProdutos},
        {"PDV: product from the typed code", [&] { pdv("coca", false); }, "Produto", "coca", kProdutos},
        {"PDV: product look-up", [&] { pdv("", true); }, "Produto", "coca", kProdutos},
        {"counter: product", [] { TfrmVendaBalcao(nullptr).acPesquisarItemExecute(); }, "Produto", "coca", kProdutos},
        {"counter: product look-up", [] { TfrmVendaBalcao(nullptr).acConsultarProdutoExecute(); }, "", "coca", kProdutos},
        {"touch: product", [] { TfrmVendaBalcaoTouch(nullptr).acPesquisarItemExecute(); }, "Produto", "coca", kProdutos},
        {"touch: product look-up", [] { TfrmVendaBalcaoTouch(nullptr).acConsultarProdutoExecute(); }, "Produto", "coca",
         kProdutos},
        {"table items: product", [] {
             // The company is given through the configuration here, so emp must be set for the
             // rows of company 2 to stay out. The code variable only serves the call; its content
             // is not checked, as the search is cancelled.
             TBuscaProdutoLancamento::TConfiguracao cfg;
             cfg.emp = 1;
             TBuscaProdutoLancamento b(nullptr, cfg);
             QString codigo;
             b.acPesquisarItemExecute(codigo);
         }, "Produto", "coca", kProdutos},
        {"table items: waiter", [] {
             // Both edits are children of the window and are deleted with it. The helper is
             // declared last, so it is destroyed while they still exist. JOANA and JOSE are the
             // expected waiters; JOAO has the flag too but is left out.
             QWidget janela;
             auto* codigo = new QLineEdit(&janela);
             auto* senha = new QLineEdit(&janela);
             TIdentificacaoGarcom g(&janela, codigo, senha, true);
             g.acPesquisaGarcomExecute();
         }, "", "jo", {"3", "2"}},
        {"table people: customer", [] { TfrmControleMesaPessoas(nullptr, 1, 1).btBuscarClienteClick(); }, "", "an",
         kClientesAtivos},
        {"split item: product", [] { TfrmVendaItemFracionado(nullptr, false, false, false).BuscaProduto(); }, "", "coca",
         kProdutos},
        {"PDV customer: name", [] { TfrmPDVCliente(nullptr, 0, QString(), QString()).acBuscaClienteExecute(); }, "", "an",
         kClientesAtivos},
        {"PDV customer: city", [] { TfrmPDVCliente(nullptr, 0, QString(), QString()).acBuscaClienteExecute(); }, "Cidade",
         "belo", kClientesAtivos},
    });
}

// Searches of delivery, budgets, store credit, receivables, table closing and returns. They differ
// in whether inactive customers are listed, so the two customer lists are not interchangeable
// here.
TEST_F(BuscasFormularios, FechamentoEDelivery)
{
    // Shared by two cases, one that picks the column and one that accepts the preselected one, so
    // both must give the same products. The new item is started before the search.
    const auto produtoDoPedido = [] {
        delivery::TfrmControleDeliveryDetalheVenda d(nullptr, 0, 5, QStringLiteral("D"), false);
        d.btNovoClick();
        d.acPesquisarProduto();
    };
    // The salesman search expects only JOSE (2): JOANA is a waiter but no salesman, and JOAO is
    // left out as before. The receivable account search also lists the inactive account, and
    // DESPESAS ANTIGAS (4) sorts ahead of 2 and 1.
    percorrer({
        {"delivery order: product", produtoDoPedido, "Produto", "coca", kProdutos},
        // The search as it opens, on the column it preselects: the name, not the unit.
        {"delivery order: product, preselected column", produtoDoPedido, "", "coca", kProdutos},
        {"delivery: fee of a district", [] { delivery::TfrmControleDelivery(nullptr, QStringLiteral("D")).btConsultarFreteClick(); },
         "", "centro", {"1", "2"}},
        {"budget: salesman", [] { TfrmOrcamento(nullptr, 0).btBuscaVendedorClick(); }, "", "jo", {"2"}},
        {"budget: customer", [] { TfrmOrcamento(nullptr, 0).btBuscaClienteClick(); }, "", "an", kClientesAtivos},
        {"budget: product", [] { TfrmOrcamento(nullptr, 0).btBuscaProdutoClick(); }, "", "coca", kProdutos},
        {"store credit: customer", [] {
             TfrmVendaFiadoCrediario(nullptr, 2, 0, testsupport::D("10.00"), false, 0).btBuscaClienteClick();
         }, "", "an", kClientesTodos},
        {"receivable: customer", [] { TfrmContasareceberinclusao(nullptr).btBuscaClienteClick(); }, "", "an", kClientesAtivos},
        {"receivable: account", [] { TfrmContasareceberinclusao(nullptr).btBuscaContaClick(); }, "", "desp", {"4", "2", "1"}},
        {"table closing: customer", [] {
             // The form is not shown in this test, so its show step is called by hand before the
             // customer button is pressed.
             fechamento::TfrmControleMesaFechamento f(nullptr, 1, 0, false);
             f.executarFormShow();
             f.btClientesClick();
         }, "", "an", kClientesAtivos},
        {"return: customer", [] { TfrmControleDevolucaoFechamento(nullptr, testsupport::D("9.99"), 0).btBuscaClienteClick(); },
         "", "an", kClientesTodos},
    });
}

}  // namespace
