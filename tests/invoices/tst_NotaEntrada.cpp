// Incoming invoices typed in: the header, line, reference and instalment editors driven headless, on
// the fixture of core/FixtureNotaEntrada.h (the note's rules are tested in core/tst_NotaEntrada.cpp).
#include "FixtureBackoffice.h"
#include "core/FixtureNotaEntrada.h"
#include "NotaEntrada.h"
#include "frmDetalheNotaEntradaDocReferenciado.h"
#include "frmDetalheNotaEntradaDuplicata.h"
#include "frmDetalheNotaEntradaItem.h"
#include "frmDetalheNotaFiscalEntrada.h"

#include <Abortou.h>
#include <DecimalTeste.h>
#include <EdicaoNumero.h>
#include <Legendas.h>
#include <TamanhoTela.h>
#include <Relogio.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

using plat::Decimal;
using testsupport::D;

using NotaEntrada = TesteNotaEntradaSobre<TesteApp>;

}  // namespace

// Fills one header editor step by step and saves after each step, so the order of the blocks
// follows the order in which Salvar checks its fields. With everything blank it names the
// supplier, then the number, then the CFOP, one message per attempt. Moving a check inside Salvar
// changes which message comes first and breaks these blocks.
TEST_F(NotaEntrada, CabecalhoConfereEGrava)
{
    // Leaves a note numbered 100 in the database before the editor opens. The duplicate number
    // warning further down depends on it.
    nota("0", "2026-01-05", 100);
    TfrmDetalheNotaFiscalEntrada f(nullptr, 1, 0);
    ASSERT_EQ(f.Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    {
        // Each block has its own responder, so textos() holds just the messages raised inside that
        // block and nothing from earlier attempts.
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório ID Fornecedor não foi preenchido!")});
    }
    // QLineEdit::setText emits neither editingFinished nor textEdited, so the handler that looks
    // the supplier up and fills the labels is called by hand. The same goes for the number, the
    // CFOP and the carrier below.
    f.edFornecedor->setText(QStringLiteral("1"));
    f.FornecedorMudou();
    EXPECT_EQ(f.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA LTDA"));
    EXPECT_EQ(f.lbCnpjFornecedor->text(), QStringLiteral("11222333000181"));
    EXPECT_EQ(f.lbEnderecoFornecedor->text(), QStringLiteral("RUA A 10 SAO PAULO"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório Número não foi preenchido!")});
    }
    f.edNumero->setText(QStringLiteral("100"));
    {
        // Same supplier and year: a warning that does not block.
        testsupport::RespondedorTeste r;
        r.esperar();
        // The call is not wrapped in Aborta, and the number stays 100 up to the final save, which
        // stores it although the other note has it too.
        f.NumeroMudou();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Já existe uma nota com esse número para este fornecedor!")});
    }
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O campo obrigatório CFOP não foi preenchido!")});
    }
    f.edCfop->setText(QStringLiteral("1102"));
    f.CfopMudou();
    EXPECT_EQ(f.lbCfop->text(), QStringLiteral("COMPRA PARA COMERCIALIZACAO"));
    f.edTransportador->setText(QStringLiteral("2"));
    f.TransportadorMudou();
    EXPECT_EQ(f.lbIeTransportador->text(), QStringLiteral("456"));
    // Lower case is refused as it stands: Salvar does not turn it into SP, and the save goes
    // through only once the field itself holds SP.
    f.edPlacaUF->setText(QStringLiteral("sp"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("UF da placa do veículo de transporte inválida!")});
    }
    f.edPlacaUF->setText(QStringLiteral("SP"));
    f.Salvar();
    EXPECT_EQ(f.Tag, 1);
    // The id filter leaves out the note inserted at the start, which also has number 100. In SQL a
    // null operand makes the whole || result null, so the match also proves that none of these
    // columns is null. Freight mode 1, payment type 0, series 1 and the entry date were never set
    // here, so they are what the editor fills in by itself.
    EXPECT_EQ(banco->valor(QStringLiteral("select numero || ' ' || id_usuario || ' ' || id_situacao || ' ' || cfop || ' ' || "
                                          "id_transportador || ' ' || transp_placa_uf || ' ' || transp_modalidade || ' ' || "
                                          "tipo_pagamento || ' ' || serie || ' ' || (data_entrada = current_date) "
                                          "from nota_entrada where id_nota_entrada > 1")),
              QStringLiteral("100 1 0 1102 2 SP 1 0 1 true"));
}

// Each editor is built on the saved note and reads what is already in the database, so an
// instalment has to be saved before the next editor is constructed. The second half switches the
// kind of referenced document to show that the field Salvar demands depends on it.
TEST_F(NotaEntrada, DuplicatasEDocumentosReferenciados)
{
    const int id = nota("300.00");
    // Puts the header total at 300 directly, the figure that the two proposed instalment values
    // are measured against.
    banco->executar(QStringLiteral("update nota_entrada set valor_total = 300 where id_nota_entrada = %1").arg(id));
    {
        TfrmDetalheNotaEntradaDuplicata f(nullptr, id, 0);
        // With no instalment saved yet, the whole 300.00 is proposed.
        EXPECT_EQ(f.edValor->valor(), D("300.00"));
        f.edNumero->setText(QStringLiteral("1/2"));
        f.edValor->definirValor(D("100.00"));
        f.Salvar();
    }
    {
        TfrmDetalheNotaEntradaDuplicata f(nullptr, id, 0);
        // The proposal is what remains to be covered: 300.00 less the saved 100.00 gives 200.00.
        EXPECT_EQ(f.edValor->valor(), D("200.00"));
        EXPECT_EQ(f.edVencimento->date(), plat::Hoje());
        f.edNumero->setText(QStringLiteral("2/2"));
        f.edValor->definirValor(D("0"));
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido")});
    }
    // The refused zero instalment left no row behind, so the aggregate holds a single entry and
    // needs no ordering. Item 1 was not typed; it is numbered by the save.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(item || ':' || numero_duplicata || ':' || valor, ' ') "
                                          "from nota_entrada_duplicata")),
              QStringLiteral("1:1/2:100.00"));
    TfrmDetalheNotaEntradaDocReferenciado d(nullptr, id, 0);
    // The refused key and the one accepted at the end repeat the same digit and differ only in
    // length, 43 against 44. No kind is chosen before this first attempt, so the message also
    // shows that the editor opens on the kind that needs a key.
    d.edChave->setText(QString(43, QLatin1Char('3')));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("A chave da NFe/SAT é inválida!")});
    }
    // The short key is still in its field, yet the complaint is now about the ECF number: the key
    // is not checked for this kind.
    d.cbTipoDoc->setCurrentIndex(1);
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { d.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Informe o número do ECF!")});
    }
    d.cbTipoDoc->setCurrentIndex(0);
    d.edChave->setText(QString(44, QLatin1Char('3')));
    d.Salvar();
    // Reads as item 1, kind NFE and a key of 44 characters.
    EXPECT_EQ(banco->valor(QStringLiteral("select item || tipo_doc || length(chave_nfe) from nota_entrada_doc_referenciado")),
              QStringLiteral("1NFE44"));
}

// Every field of the line under its group and caption, and the whole form within its fixed size on
// the smaller screen.
TEST_F(NotaEntrada, GruposELegendasDaLinha)
{
    TfrmDetalheNotaEntradaItem f(nullptr, nota(), 0);
    // The helper returns the differences as text, so an empty string means that all the listed
    // captions match. The group stands before the first slash and is blank for fields outside a
    // group; in the PIS and COFINS base the second slash belongs to the caption.
    EXPECT_EQ(testsupport::LegendasDiferentes(&f, {
                  {"cbTipoItem", " / Tipo de Item"},
                  {"edProduto", " / Produto"},
                  {"edCodigo", " / Código"},
                  {"edDescricao", " / Descrição"},
                  {"edEstoque", " / Estoque"},
                  {"edMateriaPrima", " / Matéria prima"},
                  {"edUnidade", " / Unidade"},
                  {"edSerial", " / Serial"},
                  {"edNumeracao", " / Numeração"},
                  {"edNcm", " / NCM"},
                  {"edComplemento", " / Complemento"},
                  {"ed_quantidade", "Valores / Quantidade"},
                  {"ed_valor_unitario", "Valores / Valor unitário"},
                  {"edSubtotal", "Valores / Subtotal"},
                  {"ed_valor_desconto", "Valores / Desconto"},
                  {"edDescontoPerc", "Valores / % Desconto"},
                  {"ed_valor_despesas", "Valores / Outras Despesas"},
                  {"ed_valor_total", "Valores / Total"},
                  {"ed_icms_aliq", "ICMS / Alíquota ICMS"},
                  {"ed_valor_base_icms", "ICMS / Base de Cálculo"},
                  {"ed_icms_aliq_reducao", "ICMS / Redução"},
                  {"ed_valor_icms", "ICMS / Valor do ICMS"},
                  {"edCst", "Classificação / CST"},
                  {"edCfop", "Classificação / CFOP"},
                  {"edCsosn", "Classificação / CSOSN"},
                  {"edCstPis", "Classificação / CST PIS"},
                  {"edCstCofins", "Classificação / CST COFINS"},
                  {"edCest", "Classificação / CEST"},
                  {"ed_mvast", "Substituição Tributária / MVA"},
                  {"ed_valor_base_icms_sub", "Substituição Tributária / Base de Cálculo"},
                  {"ed_valor_icms_sub", "Substituição Tributária / Valor"},
                  {"ed_ipi_aliq", "IPI / Alíquota"},
                  {"ed_valor_base_ipi", "IPI / Base de cálculo"},
                  {"ed_valor_ipi", "IPI / Valor"},
                  {"ed_peso_unitario_bruto", "Peso Unitário / Peso Bruto"},
                  {"ed_peso_unitario_liquido", "Peso Unitário / Peso Liquído"},
                  {"ed_valor_base_pis_cofins", "PIS / Base PIS / COFINS"},
                  {"ed_pis_aliq", "PIS / Alíquota"},
                  {"ed_valor_pis", "PIS / Valor"},
                  {"ed_cofins_aliq", "COFINS / Alíquota"},
                  {"ed_valor_cofins", "COFINS / Valor"},
                  {"ed_valor_icms_isento", "Isentas / "},
              }),
              "");
    // The list is joined into one string so that a failure prints its entries.
    EXPECT_EQ(testsupport::NaoCabeSalvoBuscas(&f, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(testsupport::MolduraNaoCabe(&f, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
}

// One line editor is carried through the whole test, so every step starts from the values left by
// the one before. Quantity 3 and the discount of 1.00 set along the way both count in the total of
// the row saved at the end.
TEST_F(NotaEntrada, LinhaDoProdutoEDaMateriaPrima)
{
    const int id = nota();
    TfrmDetalheNotaEntradaItem f(nullptr, id, 0);
    EXPECT_EQ(f.regime_empresa, 3);
    EXPECT_EQ(f.cfop_nota, QStringLiteral("1102"));
    {
        testsupport::RespondedorTeste r;
        // Two messages are expected in this block, one for the inactive product 2 and one for the
        // missing product 99. Neither lookup stops the editor, which goes on to accept product 1.
        r.esperar(2);
        f.edProduto->setText(QStringLiteral("2"));
        f.ProdutoMudou();
        f.edProduto->setText(QStringLiteral("99"));
        f.ProdutoMudou();
        EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Não é possível adicionar este item pois o produto encontra-se inativo!"),
                                           QStringLiteral("Produto não encontrado!")}));
    }
    f.edProduto->setText(QStringLiteral("1"));
    f.ProdutoMudou();
    EXPECT_EQ(f.numero(QStringLiteral("valor_unitario"))->valor(), D("8.50"));
    EXPECT_EQ(f.edUnidade->text(), QStringLiteral("UN"));
    EXPECT_EQ(f.edCfop->text(), QStringLiteral("1102"));
    f.numero(QStringLiteral("quantidade"))->definirValor(D("2"));
    f.Calcular();
    // 2 x 8.50 gives 17.00, and the ICMS of 3.06 is 18% of that.
    EXPECT_EQ(f.numero(QStringLiteral("valor_total"))->valor(), D("17.00"));
    EXPECT_EQ(f.numero(QStringLiteral("valor_icms"))->valor(), D("3.06"));
    // A base typed by hand survives a change of quantity; a new unit value owns it again.
    f.numero(QStringLiteral("valor_base_icms"))->setText(QStringLiteral("5,00"));
    // setText does not emit textEdited, so the signal is sent by hand; it is what marks the base
    // as typed by the user. Without it Calcular would replace the 5.00 with 3 x 8.50 = 25.50.
    emit f.numero(QStringLiteral("valor_base_icms"))->textEdited(QStringLiteral("5,00"));
    f.numero(QStringLiteral("quantidade"))->definirValor(D("3"));
    f.Calcular();
    EXPECT_EQ(f.numero(QStringLiteral("valor_base_icms"))->valor(), D("5.00"));
    // The edit signal on the unit value releases the typed base, and Calcular then works it out
    // again as 3 x 10.00 = 30.00.
    emit f.numero(QStringLiteral("valor_unitario"))->textEdited(QStringLiteral("10,00"));
    f.numero(QStringLiteral("valor_unitario"))->definirValor(D("10.00"));
    f.Calcular();
    EXPECT_EQ(f.numero(QStringLiteral("valor_base_icms"))->valor(), D("30.00"));
    // Expects Salvar to abort with exactly this one message. The form keeps its contents, so each
    // call below corrects the previous fault before provoking the next.
    const auto recusa = [&](const QString& texto) {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { f.Salvar(); }));
        EXPECT_EQ(r.textos(), QStringList{texto});
    };
    f.numero(QStringLiteral("peso_unitario_bruto"))->definirValor(D("1.000"));
    f.numero(QStringLiteral("peso_unitario_liquido"))->definirValor(D("1.001"));
    recusa(QStringLiteral("O peso líquido informado deve ser menor que o peso bruto!"));
    // Equal weights pass, although the message asks for a smaller net weight: the next refusal is
    // already about the discount.
    f.numero(QStringLiteral("peso_unitario_liquido"))->definirValor(D("1.000"));
    f.numero(QStringLiteral("valor_desconto"))->definirValor(D("1.00"));
    f.numero(QStringLiteral("valor_despesas"))->definirValor(D("1.00"));
    recusa(QStringLiteral("Não é possível informar desconto e acréscimo simultaneamente no item!"));
    f.numero(QStringLiteral("valor_despesas"))->definirValor(D("0"));
    // Product 1 is still filled in, but a line of this type needs a raw material instead.
    f.cbTipoItem->setCurrentIndex(1);
    recusa(QStringLiteral("Não foi informado a matéria prima!"));
    f.edMateriaPrima->setText(QStringLiteral("5"));
    f.MateriaPrimaMudou();
    EXPECT_EQ(f.numero(QStringLiteral("valor_unitario"))->valor(), D("3.20"));
    f.Salvar();
    // The total is 3 x 3.20 = 9.60 less the 1.00 discount, so 8.60. The product chosen earlier is
    // not stored on a raw material line, and coalesce turns a null id into 0 so that it does not
    // make the whole string null.
    EXPECT_EQ(banco->valor(QStringLiteral("select item || ' ' || tipo_item || ' ' || coalesce(id_material, 0) || ' ' || id_composicao "
                                          "|| ' ' || descricao_fornecedor || ' ' || valor_total || ' ' || valor_desconto || ' ' || "
                                          "id_situacao from nota_entrada_item where id_nota_entrada = %1")
                               .arg(id)),
              QStringLiteral("1 C 0 5 FARINHA 8.60 1.00 4"));
}
