// The supplier's NF-e XML import on files the test writes: what the datasets hold, the matching
// against the registers, the register import, the invoice written and posted in one transaction,
// the duplicate rule, bad files that leave no document and write nothing, and a supplier's texts
// that reach the registers without control characters.
#include "FixtureBackoffice.h"
#include "ImportacaoNFeEntrada.h"
#include "ArquivoBalanca.h"
#include "frmBuscaRegistro.h"
#include "frmContaPagarNota.h"
#include "frmControleNotaFiscalEntradaImportacao.h"
#include "frmDetalheConta.h"

#include <RespondedorTeste.h>
#include <TextoAnsi.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using plat::Decimal;

namespace {

// Builds a supplier's NF-e as text, loads it into the import object or its screen, and checks the
// datasets in memory and the rows written. Control runs from loading to matching the supplier, the
// carrier and the lines, then to making the missing registers, and last to writing the note; each
// step uses the ids the one before filled in. TOpcoesXML holds what NotaXML() lets a test vary,
// and tests needing more edit the resulting text. Expected keys such as 4 or 5 follow from the
// rows the fixture seeds, so another seeded row can shift them.
struct TOpcoesXML {
    // 3 writes the ICMS with a CST; another value switches the lines to the Simples Nacional group
    // with a CSOSN.
    int crt = 3;
    // Changes nNF alone. The access key in the Id attribute is fixed text, so notes of different
    // numbers, dates or models share one key here.
    int numero = 1234;
    QString emissao = QStringLiteral("2026-12-09T10:00:00-03:00");
    // Text of the fourth line's quantity. Its total stays 30.00 whatever is set, so "0.0000" gives
    // a line with a value and no quantity.
    QString quantidade4 = QStringLiteral("3.0000");
    QString modelo = QStringLiteral("55");
    // The instalments' <dup> rows: null for the three of the default, empty for none.
    QString duplicatas;
};

// A supplier's NF-e of layout 4.00: four lines numbered 5, 7, 9 and 10 by nothing (the reader numbers
// them), an NF-e and an ECF reference, two volumes, three instalments.
QByteArray NotaXML(const TOpcoesXML& o = {})
{
    const bool simples = o.crt != 3;
    // The group is ICMS00 for whichever CST is passed, so the reader has to go by the CST inside
    // it and not by the element's name. Just one of the two codes is used, depending on simples.
    const auto icms = [&](const char* cst, const char* csosn) {
        return simples ? QStringLiteral("<ICMS><ICMSSN102><orig>0</orig><CSOSN>%1</CSOSN></ICMSSN102></ICMS>").arg(QLatin1String(csosn))
                       : QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>%1</CST><modBC>3</modBC><vBC>20.00</vBC>"
                                        "<pICMS>18.00</pICMS><vICMS>3.60</vICMS></ICMS00></ICMS>")
                             .arg(QLatin1String(cst));
    };
    // The first arg() fills %1, which stands in both nItem and infAdProd. The second call passes
    // nine texts at once for %2 to %10; being a single pass, it does not look for markers inside
    // the texts it has just inserted.
    const auto det = [&](int n, const QString& cprod, const QString& ean, const QString& xprod, const QString& ucom,
                         const QString& qcom, const QString& vun, const QString& vprod, const QString& ipi, const char* cst,
                         const char* csosn) {
        return QStringLiteral(
                   "<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd><NCM>22030000</NCM><CFOP>5102</CFOP>"
                   "<uCom>%5</uCom><qCom>%6</qCom><vUnCom>%7</vUnCom><vProd>%8</vProd><cEANTrib>%3</cEANTrib><uTrib>%5</uTrib>"
                   "<qTrib>%6</qTrib><vUnTrib>%7</vUnTrib><indTot>1</indTot></prod><imposto>%9"
                   "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>%8</vBC><pIPI>3.33</pIPI><vIPI>%10</vIPI></IPITrib></IPI>"
                   "<PIS><PISAliq><CST>01</CST><vBC>%8</vBC><pPIS>1.65</pPIS><vPIS>0.33</vPIS></PISAliq></PIS>"
                   "<COFINS><COFINSAliq><CST>01</CST><vBC>%8</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>1.52</vCOFINS></COFINSAliq>"
                   "</COFINS></imposto><infAdProd>lote %1</infAdProd></det>")
            .arg(n)
            .arg(cprod, ean, xprod, ucom, qcom, vun, vprod, icms(cst, csosn), ipi);
    };
    // The markers stand out of order in the text, but chained arg() calls fill the lowest number
    // first: numero, emissao, crt, modelo. The amounts agree with each other: 10.00 + 25.00 + 3.10
    // + 30.00 = 68.10 of goods, and with 1.00 of IPI the note's 69.10. The second ECF reference
    // lacks nCOO on purpose. Changing a line's value means changing the totals and instalments as
    // well.
    const QString texto =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
            "<NFe><infNFe Id=\"NFe35261212345678000190550010000012341000012345\" versao=\"4.00\"><ide><cUF>35</cUF>"
            "<cNF>00001234</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>%4</mod><serie>1</serie><nNF>%1</nNF>"
            "<dhEmi>%2</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis>"
            "<cDV>5</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal><indPres>0</indPres><procEmi>0</procEmi>"
            "<verProc>1.0</verProc><NFref><refNFe>35261111222333000181550010000000011000000010</refNFe></NFref>"
            "<NFref><refECF><mod>2D</mod><nECF>12</nECF><nCOO>345</nCOO></refECF></NFref>"
            "<NFref><refECF><mod>2D</mod><nECF>13</nECF></refECF></NFref></ide>"
            "<emit><CNPJ>12345678000190</CNPJ><xNome>ATACADO BOM PRECO LTDA</xNome><xFant>BOM PRECO</xFant><enderEmit>"
            "<xLgr>AVENIDA PAULISTA</xLgr><nro>1000</nro><xCpl>SALA 5</xCpl><xBairro>BELA VISTA</xBairro><cMun>3550308</cMun>"
            "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01310100</CEP><cPais>1058</cPais><xPais>BRASIL</xPais><fone>1133334444</fone>"
            "</enderEmit><IE>111222333444</IE><CRT>%3</CRT></emit><dest><CNPJ>99888777000166</CNPJ><xNome>RESTAURANTE</xNome>"
            "<indIEDest>1</indIEDest><IE>123</IE></dest>")
            .arg(o.numero)
            .arg(o.emissao)
            .arg(o.crt)
            .arg(o.modelo) +
        det(5, QStringLiteral("A-1"), QStringLiteral("78912345"), QStringLiteral("CERVEJA LATA"), QStringLiteral("UN"),
            QStringLiteral("2.0000"), QStringLiteral("5.0000000000"), QStringLiteral("10.00"), QStringLiteral("0.00"), "00", "102") +
        det(7, QStringLiteral("B-2"), QStringLiteral("7891234567895"), QStringLiteral("FARINHA 1KG"), QStringLiteral("KG"),
            QStringLiteral("10.0000"), QStringLiteral("2.5000000000"), QStringLiteral("25.00"), QStringLiteral("0.00"), "20", "500") +
        det(9, QStringLiteral("F-77"), QStringLiteral("1234567"), QStringLiteral("REFRIGERANTE"), QStringLiteral("UN"),
            QStringLiteral("1.0000"), QStringLiteral("3.1000000000"), QStringLiteral("3.10"), QStringLiteral("0.00"), "99", "") +
        det(10, QStringLiteral("NOVO-9"), QStringLiteral("12345678901234"), QStringLiteral("GUARDANAPO PACOTE"), QStringLiteral("cx"),
            o.quantidade4, QStringLiteral("10.0000000000"), QStringLiteral("30.00"), QStringLiteral("1.00"), "60", "900") +
        QStringLiteral(
            "<total><ICMSTot><vBC>45.00</vBC><vICMS>8.10</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST>"
            "<vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>68.10</vProd><vFrete>0.00</vFrete>"
            "<vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>1.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>1.32</vPIS>"
            "<vCOFINS>6.08</vCOFINS><vOutro>0.00</vOutro><vNF>69.10</vNF></ICMSTot></total>"
            "<transp><modFrete>1</modFrete><transporta><CNPJ>44555666000199</CNPJ><xNome>TRANSPORTES RAPIDO SA</xNome>"
            "<IE>555</IE><xEnder>RUA B, 20</xEnder><xMun>Sao Paulo</xMun><UF>sp</UF></transporta>"
            "<vol><qVol>2</qVol><esp>CAIXA</esp><marca>BP</marca><nVol>1-2</nVol><pesoL>10.500</pesoL><pesoB>11.000</pesoB></vol>"
            "<vol><qVol>9</qVol><esp>FARDO</esp></vol></transp>"
            "<cobr><fat><nFat>FAT-1234</nFat><vOrig>69.10</vOrig><vLiq>69.10</vLiq></fat>") +
        (o.duplicatas.isNull() ? QStringLiteral("<dup><nDup>001</nDup><dVenc>2027-01-08</dVenc><vDup>23.04</vDup></dup>"
                                                "<dup><nDup>002</nDup><dVenc>2027-02-08</dVenc><vDup>23.03</vDup></dup>"
                                                "<dup><nDup>003</nDup><dVenc>2027-03-08</dVenc><vDup>23.03</vDup></dup>")
                               : o.duplicatas) +
        QStringLiteral(
            "</cobr><pag><detPag><tPag>15</tPag><vPag>69.10</vPag></detPag></pag>"
            "<infAdic><infCpl>PEDIDO 77</infCpl></infAdic></infNFe></NFe></nfeProc>");
    return texto.toUtf8();
}

}  // namespace

// Gives each test the same registers, chosen so that the default note finds its supplier and some
// of its lines but not its carrier, and a folder of its own for the files it writes.
class ImportacaoNFeEntrada : public TesteBackoffice {
protected:
    void SetUp() override
    {
        TesteBackoffice::SetUp();
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        // Several rows are there to be passed over. Supplier 1 has the carrier's CNPJ but belongs
        // to company 2. Category 2 comes before 4 but is inactive, so 4 is the default for new
        // products. Product 3 has the code 1234567, equal to the third line's 7-digit EAN, which
        // must not be used for matching; that line is to reach product 2 through the supplier's
        // code F-77.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_nfe = true where usu_001 = 1;"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, cnpj, id_situacao) values "
            "(1, 3, 'ATACADO BOM PRECO LTDA', 'BOM PRECO', '12345678000190', 4),"
            "(2, 1, 'OUTRA EMPRESA', 'OUTRA', '44555666000199', 4);"
            "insert into conta (id_empresa, id_conta, descricao, b_pagar, id_situacao) values (1, 9, 'MERCADORIAS', true, 4);"
            "update empresas set id_conta_padrao_cpagar_nfe = 9 where emp_001 = 1;"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 4, 'BEBIDAS', 4), (1, 2, 'INATIVA', 3);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, mat_012, mat_018, id_setor, uni_001, sit_001) "
            "values (1, 1, 'CERVEJA', '78912345', 8.50, 4.00, 70, 1, 1, 4), (1, 2, 'REFRI', 'REF2', 6.00, 3.00, 50, 1, 1, 4),"
            "(1, 3, 'PAO', '1234567', 1.00, 0.50, 0, 1, 1, 4);"
            "insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor) values (2, 1, 3, 'F-77');"
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao, "
            "codigo_ref) values (1, 5, 'FARINHA', 3.20, 2, 1, 4, '7891234567895');"));
        ASSERT_TRUE(m_pasta.isValid());
    }

    // Truncates, so calls with the same name replace the earlier file. The QFile is closed as the
    // function returns, which puts the bytes on disk before the caller opens the path. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    QString arquivo(const QByteArray& conteudo, const QString& nome = QStringLiteral("nota.xml"))
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    // Counts the whole table, over all companies and including seeded rows. The name is pasted
    // into the SQL, so it must be a literal table name.
    int contar(const char* tabela) { return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toInt(); }

    QTemporaryDir m_pasta;
};

TEST_F(ImportacaoNFeEntrada, LeituraECorrespondencia)
{
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarArquivo(arquivo(NotaXML()));
    ASSERT_TRUE(imp.carregada);
    // The supplier is matched before the lines because a supplier's code counts as a link only for
    // a known supplier, as the end of this test shows.
    imp.VerificaFornecedorTransportador();
    imp.VerificaProdutos(false);
    const auto& n = imp.cdsNotaEntrada;
    EXPECT_EQ(n.numero, 1234);
    EXPECT_EQ(n.serie, 1);
    // The Id attribute without its leading "NFe": the 44 digits of the key.
    EXPECT_EQ(n.chave_autorizacao, QStringLiteral("35261212345678000190550010000012341000012345"));
    EXPECT_EQ(n.natureza_operacao, QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(n.data_emissao.date(), QDate(2026, 12, 9));
    EXPECT_EQ(n.valor_total, Decimal::deTexto(u"69.10"));
    EXPECT_EQ(n.valor_produtos, Decimal::deTexto(u"68.10"));
    EXPECT_EQ(n.valor_ipi, Decimal::deTexto(u"1.00"));
    EXPECT_EQ(n.fornecedor_cnpj, QStringLiteral("12345678000190"));
    EXPECT_EQ(n.fornecedor_cep, QStringLiteral("01310100"));
    EXPECT_EQ(n.fornecedor_cod_ibge, 3550308);
    EXPECT_EQ(n.cnpj_destinatario, QStringLiteral("99888777000166"));
    // The layout has no CFOP in the header. The note takes it from its lines, which all carry 5102
    // here.
    EXPECT_EQ(n.cfop, QStringLiteral("5102"));
    EXPECT_EQ(n.info_complementar, QStringLiteral("PEDIDO 77"));
    EXPECT_EQ(n.transportador_cnpj, QStringLiteral("44555666000199"));
    EXPECT_EQ(n.transportador_razao, QStringLiteral("TRANSPORTES RAPIDO SA"));
    EXPECT_EQ(n.transp_modalidade, 1);
    // The first volume only.
    EXPECT_EQ(n.transp_quantidade_volumes, 2);
    EXPECT_EQ(n.transp_especie, QStringLiteral("CAIXA"));
    EXPECT_EQ(n.transp_numero_volumes, QStringLiteral("1-2"));
    EXPECT_EQ(n.transp_peso_bruto, Decimal::deTexto(u"11.000"));
    EXPECT_EQ(n.numero_fatura, QStringLiteral("FAT-1234"));
    // The other company's carrier is not this company's.
    EXPECT_EQ(n.id_fornecedor_interno, 3);
    EXPECT_FALSE(n.id_transportador_interno.has_value());
    // CNPJs compare by their digits (the register's column holds 14 characters, so the punctuated
    // form can only come from the other side).
    imp.cdsNotaEntrada.fornecedor_cnpj = QStringLiteral("12.345.678/0001-90");
    imp.VerificaFornecedorTransportador();
    EXPECT_EQ(imp.cdsNotaEntrada.id_fornecedor_interno, 3);

    ASSERT_EQ(imp.cdsNotaEntradaItem.size(), 4);
    const auto& l = imp.cdsNotaEntradaItem;
    // The lines are renumbered from 1. The file's own nItem, 5 for the first line, survives only
    // in the text the template put into infAdProd.
    EXPECT_EQ(l[0].item, 1);
    EXPECT_EQ(l[3].item, 4);
    // The third line's CST is 99 in the file and is read as 0, while 20 and 60 are kept.
    EXPECT_EQ((QList<int>{l[0].cst_icms, l[1].cst_icms, l[2].cst_icms, l[3].cst_icms}), (QList<int>{0, 20, 0, 60}));
    EXPECT_EQ(l[0].csosn, 0);
    EXPECT_EQ(l[0].cst_pis, 1);
    EXPECT_EQ(l[0].valor_unitario, Decimal::deTexto(u"5"));
    EXPECT_EQ(l[0].valor_total, Decimal::deTexto(u"10.00"));
    EXPECT_EQ(l[3].valor_ipi, Decimal::deTexto(u"1.00"));
    EXPECT_EQ(l[0].complemento_descricao, QStringLiteral("lote 5"));
    // EAN of 8 matched with the product's margin; 13 as a product not (it is a raw material's code);
    // 7 not used, the supplier code links product 2; 14 not.
    EXPECT_EQ(l[0].cod_ref_interno, QStringLiteral("78912345"));
    EXPECT_EQ(l[0].id_produto_interno, 1);
    // Margin and sale price come from the matched product's register, 70 and 8.50, and are not
    // worked out from the note's 5.00.
    EXPECT_EQ(l[0].margem, Decimal(70));
    EXPECT_EQ(l[0].valor_venda, Decimal::deTexto(u"8.5"));
    EXPECT_FALSE(l[1].flag_encontrado);
    EXPECT_EQ(l[2].cod_ref_interno, QStringLiteral("REF2"));
    EXPECT_EQ(l[2].descricao_interna, QStringLiteral("REFRI"));
    EXPECT_FALSE(l[3].flag_encontrado);
    // As a raw material the 13-character EAN matches the raw material's code.
    imp.DefinirTipoItem(1, QStringLiteral("C"));
    imp.VerificaProdutos(true);
    EXPECT_EQ(imp.cdsNotaEntradaItem[1].id_produto_interno, 5);
    EXPECT_EQ(imp.cdsNotaEntradaItem[1].descricao_interna, QStringLiteral("FARINHA"));

    // The file has three references. The ECF one without a coupon number gives no row, which
    // leaves the NF-e and the complete ECF.
    ASSERT_EQ(imp.cdsDocRef.size(), 2);
    EXPECT_EQ(imp.cdsDocRef[0].tipo_doc, QStringLiteral("NFE"));
    EXPECT_EQ(imp.cdsDocRef[1].tipo_doc, QStringLiteral("ECF"));
    EXPECT_EQ(imp.cdsDocRef[1].numero_ecf, 12);
    EXPECT_EQ(imp.cdsDocRef[1].numero_cupom_ecf, 345);
    ASSERT_EQ(imp.cdsDuplicata.size(), 3);
    EXPECT_EQ(imp.cdsDuplicata[2].data_vencimento, QDate(2027, 3, 8));

    // Without the supplier matched, the supplier code is no link.
    banco->executar(QStringLiteral("update fornecedor set cnpj = '00000000000000' where id_fornecedor = 3"));
    // The lines were matched already, so this also proves that a second run takes back earlier
    // results: the supplier's id has to go first, and then the flag of the line that depended on
    // it.
    imp.VerificaFornecedorTransportador();
    imp.VerificaProdutos(false);
    EXPECT_FALSE(imp.cdsNotaEntradaItem[2].flag_encontrado);

    // Simples Nacional: CSOSN instead of CST, an empty one is 101.
    nfentrada::TImportacaoNFeEntrada sn(1);
    TOpcoesXML o;
    o.crt = 1;
    // The codes in the file are 102, 500, empty and 900, and the empty one of the third line is
    // what yields 101.
    sn.CarregarBytes(NotaXML(o));
    const auto& s = sn.cdsNotaEntradaItem;
    EXPECT_EQ((QList<int>{s[0].csosn, s[1].csosn, s[2].csosn, s[3].csosn}), (QList<int>{102, 500, 101, 900}));
    EXPECT_EQ(s[0].cst_icms, 0);
}

// A supplier's file without a declaration, in UTF-8 or in an older Windows-1252, keeps its accents;
// a supplier of another offset keeps the time it wrote.
TEST_F(ImportacaoNFeEntrada, ArquivoSemDeclaracaoNaSuaCodificacao)
{
    TOpcoesXML o;
    o.emissao = QStringLiteral("2026-12-09T23:30:00-04:00");
    // Worked on as text, so that one changed document can then be encoded in both ways.
    QString texto = QString::fromUtf8(NotaXML(o));
    texto.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    texto.replace(QStringLiteral("<xNome>ATACADO BOM PRECO LTDA</xNome>"), QStringLiteral("<xNome>ATACADO BOM PREÇO LTDA</xNome>"));
    texto.replace(QStringLiteral("<infCpl>PEDIDO 77</infCpl>"), QStringLiteral("<infCpl>PEDIDO Nº 77 – ENTREGA ÀS 14H</infCpl>"));
    // Both byte forms must give the same texts. The dash in the complement exists in Windows-1252
    // but not in ISO 8859-1, so decoding the second form as Latin-1 would fail the comparison.
    for (const QByteArray& bytes : {texto.toUtf8(), plat::TextoParaAnsi(texto)}) {
        nfentrada::TImportacaoNFeEntrada imp(1);
        imp.CarregarBytes(bytes);
        ASSERT_TRUE(imp.carregada);
        EXPECT_EQ(imp.cdsNotaEntrada.fornecedor_razao, QStringLiteral("ATACADO BOM PREÇO LTDA"));
        EXPECT_EQ(imp.cdsNotaEntrada.info_complementar, QStringLiteral("PEDIDO Nº 77 – ENTREGA ÀS 14H"));
        // Turned into a -03:00 time, 23:30 at -04:00 would be 00:30 of the 10th, so date and time
        // are both checked.
        EXPECT_EQ(imp.cdsNotaEntrada.data_emissao.date(), QDate(2026, 12, 9));
        EXPECT_EQ(imp.cdsNotaEntrada.data_emissao.time(), QTime(23, 30));
    }
}

// The register import over a note whose lines find each other: a new product or raw material is
// made once for the lines that share its EAN or its supplier code, each later line resolving to what
// an earlier one made (or to a register found by its EAN or supplier code), with the margin of the
// line that made it; a unit is made once, in capitals, and only for a line that makes a register.
TEST_F(ImportacaoNFeEntrada, CadastrosFeitosUmaVezParaAsLinhasQueSeAcham)
{
    // The datasets are filled by hand instead of from a file, which allows twelve lines with
    // exactly the codes wanted. carregada is set because no load does it.
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.carregada = true;
    imp.cdsNotaEntrada.fornecedor_cnpj = QStringLiteral("12345678000190");
    imp.cdsNotaEntrada.numero = 77;
    imp.cdsNotaEntrada.serie = 1;
    imp.cdsNotaEntrada.data_emissao = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    // The order of the rows is part of the test, since a line may resolve to what an earlier one
    // made. Keys continue after the seeded ones: products end at 3, so the new ones are 4, 5 and
    // 6; raw materials end at 5, so theirs are 6 and 7.
    const struct {
        const char *tipo, *codigo, *ean, *unidade, *margem;
    } linhas[] = {
        {"M", "A1", "7890000000011", "un", "25"},  // makes product 4 under its EAN
        {"M", "A2", "7890000000011", "UN", "0"},   // the same EAN: product 4
        {"M", "A1", "", "cx", "0"},                // the same supplier code: product 4
        {"M", "B1", "", "cx", "10"},               // makes product 5 (its key as code) and unit CX
        {"M", "B1", "7899999999999", "pc", "0"},   // an unknown EAN, the supplier code of product 5
        {"C", "C1", "7890000000028", "kg", "0"},   // makes raw material 6 under its EAN
        {"C", "C2", "7890000000028", "KG", "0"},   // the same EAN: raw material 6
        {"M", "D1", "78912345", "UN", "0"},        // product 1 of the registers, by its EAN
        {"M", "F-77", "", "UN", "0"},              // product 2 of the registers, by the supplier's code
        {"M", "E1", "7890000000028", "UN", "0"},   // a raw material's EAN is no product's: makes product 6
        {"M", "E2", "7890000000028", "UN", "0"},   // product 6
        {"C", "C3", "", "lt", "0"},                // makes raw material 7 (its key as code) and unit LT
    };
    int n = 0;
    for (const auto& l : linhas) {
        nfentrada::TItemImportado i;
        i.item = ++n;
        i.tipo_item = QString::fromLatin1(l.tipo);
        i.codigo = QString::fromLatin1(l.codigo);
        i.codigo_ean = QString::fromLatin1(l.ean);
        i.descricao = QStringLiteral("LINHA %1").arg(n);
        i.unidade = QString::fromLatin1(l.unidade);
        i.cfop = QStringLiteral("5102");
        i.quantidade = Decimal(2);
        i.valor_unitario = Decimal(10);
        i.valor_total = Decimal(20);
        i.margem = Decimal::deTexto(QString::fromLatin1(l.margem));
        // Sale price from unit value and margin: for 25 it is 10 × (25 / 100 + 1) = 12.50. The
        // division is held to 10 decimal places.
        i.valor_venda = i.valor_unitario * (i.margem.dividido(Decimal(100), 10) + Decimal(1));
        imp.cdsNotaEntradaItem << i;
    }
    // Has to come before the register import: lines without an EAN are linked through the
    // supplier's code, which needs the supplier's id.
    imp.VerificaFornecedorTransportador();
    ASSERT_EQ(imp.cdsNotaEntrada.id_fornecedor_interno, 3);
    imp.ImportaProdutos();
    QStringList resolvidas;
    for (const nfentrada::TItemImportado& i : std::as_const(imp.cdsNotaEntradaItem))
        resolvidas << QStringLiteral("%1:%2:%3:%4")
                          .arg(i.flag_encontrado ? i.cod_ref_interno : QStringLiteral("-"))
                          .arg(i.id_produto_interno.value_or(0))
                          .arg(i.margem.arredondado(2).paraTexto(), i.valor_venda.arredondado(2).paraTexto());
    EXPECT_EQ(resolvidas.join(QLatin1Char(' ')),
              QStringLiteral("7890000000011:4:25.00:12.50 7890000000011:4:25.00:12.50 7890000000011:4:25.00:12.50 "
                             "5:5:10.00:11.00 5:5:10.00:11.00 7890000000028:6:0.00:10.00 7890000000028:6:0.00:10.00 "
                             "78912345:1:70.00:17.00 REF2:2:50.00:15.00 7890000000028:6:0.00:10.00 "
                             "7890000000028:6:0.00:10.00 7:7:0.00:10.00"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(uni_001 || ':' || uni_002 || ':' || uni_003, ' ' order by uni_001) "
                                   "from unidades")),
              QStringLiteral("1:UNIDADE:UN 2:QUILO:KG 3:CX:CX 4:LT:LT"));
    // The description is that of the line that made the product, so product 6 is LINHA 10.
    // Products and raw materials are numbered apart, which is why the EAN ending in 28 stands
    // under key 6 in both registers.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_001 || ':' || mat_004 || ':' || mat_003 || ':' || uni_001 || ':' || "
                                   "mat_018 || ':' || cat_001, ' ' order by mat_001) from materiais where mat_001 > 3")),
              QStringLiteral("4:7890000000011:LINHA 1:1:25.00:4 5:5:LINHA 4:3:10.00:4 6:7890000000028:LINHA 10:1:0.00:4"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_composicao || ':' || codigo_ref || ':' || descricao || ':' || id_unidade, "
                                   "' ' order by id_composicao) from composicao where id_composicao > 5")),
              QStringLiteral("6:7890000000028:LINHA 6:2 7:7:LINHA 12:4"));
    // One link for each product made, with the code of the line that made it. A2 and E2 were
    // resolved by their EAN and add no link of their own.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_material || ':' || codigo_fornecedor, ' ' order by id_material) "
                                   "from materiais_fornecedor")),
              QStringLiteral("2:F-77 4:A1 5:B1 6:E1"));
}

TEST_F(ImportacaoNFeEntrada, MargemEValorDeVenda)
{
    // Indexes count from 0, so 3 is the note's fourth line, with a unit value of 10.00. Loading is
    // enough here, as margin and price need no matched register.
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(NotaXML());
    QString erro;
    EXPECT_FALSE(imp.DefinirMargem(3, Decimal(-1), &erro));
    EXPECT_EQ(erro, QStringLiteral("Margem Inválida, deve ser maior ou igual a Zero!"));
    EXPECT_TRUE(imp.DefinirMargem(3, Decimal(25)));
    // 10.00 with a margin of 25 gives 12.50.
    EXPECT_EQ(imp.cdsNotaEntradaItem[3].valor_venda, Decimal::deTexto(u"12.5"));
    EXPECT_FALSE(imp.DefinirValorVenda(3, Decimal(9), &erro));
    EXPECT_EQ(erro, QStringLiteral("Valor de Venda Inválido, deve ser maior ou igual a Valor Unitário!"));
    EXPECT_TRUE(imp.DefinirValorVenda(3, Decimal(15)));
    // The other direction: 15 over a unit value of 10 is a margin of 50. Setting either value
    // recalculates the other.
    EXPECT_EQ(imp.cdsNotaEntradaItem[3].margem, Decimal(50));
    // With a unit value of zero there is nothing to divide by, so the price is accepted as typed
    // and the margin becomes 0.
    imp.cdsNotaEntradaItem[2].valor_unitario = Decimal();
    EXPECT_TRUE(imp.DefinirValorVenda(2, Decimal(4)));
    EXPECT_EQ(imp.cdsNotaEntradaItem[2].margem, Decimal());
    EXPECT_EQ(imp.cdsNotaEntradaItem[2].valor_venda, Decimal(4));
    // Copies the margin of line index 3, now 50, to the other lines; the first one, at 5.00, goes
    // to 7.50.
    imp.AplicarMargemTodos(3);
    EXPECT_EQ(imp.cdsNotaEntradaItem[0].valor_venda, Decimal::deTexto(u"7.5"));
    // A margin of zero is not spread: applying it from line index 1 leaves the first line at 50.
    imp.cdsNotaEntradaItem[1].margem = Decimal();
    imp.AplicarMargemTodos(1);
    EXPECT_EQ(imp.cdsNotaEntradaItem[0].margem, Decimal(50));
    // Category 2 is seeded with another situation than category 4 and is refused, although it
    // exists.
    EXPECT_FALSE(imp.DefinirCategoria(0, 2));
    EXPECT_TRUE(imp.DefinirCategoria(0, 4));
}

TEST_F(ImportacaoNFeEntrada, CadastrosGravacaoELancamento)
{
    // Adds the line's taxes to its cost. Of the four lines only the last has an IPI above zero:
    // (30.00 + 1.00) / 3 = 10.33, while the others keep the file's unit value.
    banco->executar(QStringLiteral("update empresas set inserir_custos_impostos_importacao_nfe = true where emp_001 = 1"));
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(NotaXML());
    // Makes the flour line a raw material, which exists as 5. Left as a product it would find
    // nothing, and a new product would be made for it.
    imp.DefinirTipoItem(1, QStringLiteral("C"));
    // Set in the order supplier, carrier, products; true means that a register is missing.
    bool f = false, t = false, p = false;
    EXPECT_TRUE(imp.CadastrosPendentes(f, t, p));
    EXPECT_FALSE(f);
    EXPECT_TRUE(t);
    EXPECT_TRUE(p);
    imp.ImportaFornecedorTransportador();
    // Matched again after the register is made, so that the note holds the carrier's new id.
    // GravarNota writes that id to the invoice.
    imp.VerificaFornecedorTransportador();
    EXPECT_EQ(imp.cdsNotaEntrada.id_transportador_interno, 4);
    // The file gives no trade name for a carrier, so the legal name is used twice. It gives no
    // city code either: city 200 and code 3550308 come from the name "Sao Paulo". The state stays
    // in the small letters of the file, and a missing CEP stays null.
    EXPECT_EQ(valor(QStringLiteral("select razao_social || '|' || nome_fantasia || '|' || id_cidade || '|' || codigo_ibge || '|' || "
                                   "endereco_uf || '|' || inscricao_estadual || '|' || observacoes || '|' || tipo_pessoa || '|' || "
                                   "id_situacao || '|' || coalesce(endereco_cep, '-') from fornecedor where id_fornecedor = 4")),
              QStringLiteral("TRANSPORTES RAPIDO SA|TRANSPORTES RAPIDO SA|200|3550308|sp|555|Fornecedor cadastrado através de "
                             "importação de NFe|J|4|-"));
    imp.ImportaProdutos();
    // Nothing is pending any more, without another match by the test: the import of the products
    // also updated the lines in memory.
    EXPECT_FALSE(imp.CadastrosPendentes(f, t, p));
    // The line of 3 × 10.00 with IPI 1.00 costs 10.33; its unit was created in capitals, its key is
    // the code (the 14-character EAN is not used), linked to the supplier's code.
    EXPECT_EQ(valor(QStringLiteral("select uni_001 || '|' || uni_002 || '|' || uni_003 || '|' || sit_001 from unidades "
                                   "where uni_001 = 3")),
              QStringLiteral("3|CX|CX|4"));
    // The sale price equals the cost, 10.33, because the line's margin is still 0. The category is
    // the first active one, and CST and NCM are taken from the line.
    EXPECT_EQ(valor(QStringLiteral("select mat_001 || '|' || mat_003 || '|' || mat_004 || '|' || uni_001 || '|' || mat_008 || '|' || "
                                   "mat_012 || '|' || cat_001 || '|' || cst_consumidor || '|' || id_fornecedor || '|' || tipo_producao "
                                   "|| '|' || ncm from materiais where mat_001 = 4")),
              QStringLiteral("4|GUARDANAPO PACOTE|4|3|10.33|10.33|4|60|3|T|22030000"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_material || ':' || codigo_fornecedor, ' ' order by id_material) "
                                   "from materiais_fornecedor")),
              QStringLiteral("2:F-77 4:NOVO-9"));
    EXPECT_EQ(imp.cdsNotaEntradaItem[3].cod_ref_interno, QStringLiteral("4"));
    EXPECT_EQ(imp.cdsNotaEntradaItem[1].id_produto_interno, 5);

    // Asked after the supplier was matched, as the rule compares notes of one supplier.
    EXPECT_FALSE(imp.NotaDuplicada());
    // Another terminal inserting an invoice meanwhile does not move the returned key.
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    plat::Consulta q(outro.get());
    q.definirSQL(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero) values (2, 1, 1, 99)"));
    nfentrada::TResultadoLancamento r{};
    const int id = imp.GravarNota(&r);
    q.executar();
    EXPECT_EQ(r, nfentrada::TResultadoLancamento::Lancada);
    EXPECT_EQ(imp.id_nota, id);
    // The other connection's row took the next key, so looking up the highest key now would name
    // the wrong note. The id has to come from the write itself.
    EXPECT_EQ(valor(QStringLiteral("select max(id_nota_entrada) from nota_entrada")).toInt(), id + 1);
    EXPECT_EQ(valor(QStringLiteral(
                  "select id_empresa || '|' || id_fornecedor || '|' || id_usuario || '|' || id_situacao || '|' || numero || '|' || "
                  "data_emissao || '|' || (data_entrada = current_date) || '|' || cfop || '|' || serie || '|' || valor_total || '|' "
                  "|| valor_ipi || '|' || chave_autorizacao || '|' || numero_fatura || '|' || id_transportador || '|' || "
                  "transp_quantidade_volumes || '|' || transp_especie || '|' || transp_peso_bruto || '|' || transp_modalidade "
                  "from nota_entrada where id_nota_entrada = %1")
                        .arg(id)),
              QStringLiteral("1|3|1|1|1234|2026-12-09|true|5102|1|69.10|1.00|35261212345678000190550010000012341000012345|FAT-1234|4|2|"
                             "CAIXA|11.000|1"));
    // A line fills either id_material or id_composicao, depending on its type, and the other stays
    // null. The fourth line is stored at its cost of 10.33, not at the file's 10.00.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(item || ':' || coalesce(id_material::text, '-') || ':' || "
                                   "coalesce(id_composicao::text, '-') || ':' || valor_unitario || ':' || tipo_item || ':' || cst, "
                                   "' ' order by item) from nota_entrada_item where id_nota_entrada = %1")
                        .arg(id)),
              QStringLiteral("1:1:-:5.00:M:0 2:-:5:2.50:C:20 3:2:-:3.10:M:0 4:4:-:10.33:M:60"));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(item || ':' || tipo_doc || ':' || coalesce(chave_nfe, '-') || ':' || "
                                   "coalesce(numero_ecf::text, '-') || ':' || coalesce(numero_cupom_ecf::text, '-'), ' ' order by item) "
                                   "from nota_entrada_doc_referenciado where id_nota_entrada = %1")
                        .arg(id)),
              QStringLiteral("1:NFE:35261111222333000181550010000000011000000010:-:- 2:ECF:-:12:345"));
    // Each payable is named after the note's number and the position of its instalment. The three
    // values add up to 69.10, with the odd cent in the first.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(documento || ':' || valor || ':' || data_vencimento, ' ' order by parcela_nota) "
                                   "from cpagar")),
              QStringLiteral("1234/1:23.04:2027-01-08 1234/2:23.03:2027-02-08 1234/3:23.03:2027-03-08"));
    // Stock is posted to a table for each kind: three product lines here and the one raw material
    // below.
    EXPECT_EQ(contar("movimentoestoque"), 3);
    EXPECT_EQ(contar("movimento_estoque_composicao"), 1);

    // The duplicate rule: the same number and series in the same year is refused, in the next year accepted.
    nfentrada::TImportacaoNFeEntrada dup(1);
    dup.CarregarBytes(NotaXML());
    // The supplier's id must be known before the question is put; a freshly loaded note does not
    // have it.
    dup.VerificaFornecedorTransportador();
    EXPECT_TRUE(dup.NotaDuplicada());
    TOpcoesXML o;
    o.emissao = QStringLiteral("2027-01-02T10:00:00-03:00");
    nfentrada::TImportacaoNFeEntrada seguinte(1);
    seguinte.CarregarBytes(NotaXML(o));
    seguinte.VerificaFornecedorTransportador();
    EXPECT_FALSE(seguinte.NotaDuplicada());
    // Checked again inside the write: a note written meanwhile stops it.
    dup.VerificaProdutos(false);
    // The caller's check is no substitute for the one inside the write: dup is refused here even
    // though nothing stops the test from calling GravarNota after a positive NotaDuplicada.
    EXPECT_THROW(dup.GravarNota(), nfentrada::ENotaDuplicada);
}

// A supplier's texts with line breaks (literal and as character references), tabs and escaped
// printer tags: before anything reaches a register every control character is a blank, so no text
// column the import writes holds one, and the new product's scale file is one record. The tags stay
// text of the name: the receipts print register texts as text.
TEST_F(ImportacaoNFeEntrada, TextosDoFornecedorSemCaracteresDeControle)
{
    QByteArray xml = NotaXML();
    // Pairs of a text of the default note and its replacement. A literal line break and a
    // character reference take different ways through an XML reader, so the product name has both.
    const struct {
        const char* de;
        const char* para;
    } trocas[] = {
        {"<xProd>GUARDANAPO PACOTE</xProd>",
         "<xProd>GUARDANAPO&#13;&#10;PACOTE\r\n&lt;/corte_total&gt;&lt;abre_gaveta&gt;1&lt;/abre_gaveta&gt;</xProd>"},
        {"<cProd>NOVO-9</cProd>", "<cProd>NOVO&#13;9</cProd>"},
        {"<uCom>cx</uCom>", "<uCom>c&#10;x</uCom>"},
        {"<infAdProd>lote 10</infAdProd>", "<infAdProd>lote&#13;&#10;10</infAdProd>"},
        {"<xNome>ATACADO BOM PRECO LTDA</xNome>", "<xNome>ATACADO&#13;&#10;BOM PRECO LTDA</xNome>"},
        {"<xLgr>AVENIDA PAULISTA</xLgr>", "<xLgr>AVENIDA&#9;PAULISTA</xLgr>"},
        {"<xBairro>BELA VISTA</xBairro>", "<xBairro>BELA\nVISTA</xBairro>"},
        {"<xNome>TRANSPORTES RAPIDO SA</xNome>", "<xNome>TRANSPORTES&#9;RAPIDO\r\nSA</xNome>"},
        {"<xEnder>RUA B, 20</xEnder>", "<xEnder>RUA B,&#10;20</xEnder>"},
        {"<natOp>VENDA DE MERCADORIA</natOp>", "<natOp>VENDA&#10;DE MERCADORIA</natOp>"},
        {"<esp>CAIXA</esp>", "<esp>CAI&#9;XA</esp>"},
        {"<nFat>FAT-1234</nFat>", "<nFat>FAT&#10;1234</nFat>"},
        {"<nDup>001</nDup>", "<nDup>0&#9;01</nDup>"},
        {"<infCpl>PEDIDO 77</infCpl>", "<infCpl>PEDIDO&#13;&#10;77</infCpl>"},
    };
    for (const auto& t : trocas) {
        // Stops the test when the default note no longer has the text. Otherwise the replacement
        // would do nothing and the case would pass without being tested.
        ASSERT_TRUE(xml.contains(t.de)) << t.de;
        xml.replace(t.de, t.para);
    }
    // The supplier is new too: its register is written from the file.
    banco->executar(QStringLiteral("update fornecedor set cnpj = '00000000000000' where id_fornecedor = 3;"
                                   "update categoria set codigo_departamento_balanca = 7 where cat_001 = 4"));
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(xml);
    imp.DefinirTipoItem(1, QStringLiteral("C"));
    bool f = false, t = false, p = false;
    // ASSERT because the steps after it need the pending registers: the supplier's CNPJ was
    // changed above, so its register is made here as number 4.
    ASSERT_TRUE(imp.CadastrosPendentes(f, t, p));
    imp.ImportaFornecedorTransportador();
    imp.ImportaProdutos();
    imp.GravarNota();

    // The reader drops the file's own line breaks; a referenced one is a blank.
    const QString descricao = QStringLiteral("GUARDANAPO  PACOTE</corte_total><abre_gaveta>1</abre_gaveta>");
    // The napkins' new product, by the note's line.
    const QString produto = valor(QStringLiteral("select id_material from nota_entrada_item where item = 4"));
    EXPECT_EQ(valor(QStringLiteral("select mat_003 from materiais where mat_001 = %1").arg(produto)), descricao);
    EXPECT_EQ(valor(QStringLiteral("select descricao_fornecedor from nota_entrada_item where item = 4")), descricao);
    // Carriage return and line feed were two references, so two blanks stand between the words.
    EXPECT_EQ(valor(QStringLiteral("select razao_social from fornecedor where id_fornecedor = 4")),
              QStringLiteral("ATACADO  BOM PRECO LTDA"));
    // "c&#10;x" keeps its middle character as a blank and is then put in capitals like other new
    // units.
    EXPECT_EQ(valor(QStringLiteral("select uni_003 from unidades where uni_001 = 3")), QStringLiteral("C X"));
    // No text column of a row the import wrote holds a control character.
    const QString colunas = valor(QStringLiteral(
        "select string_agg(format('select %L as onde from %I where %I ~ ''[\\x01-\\x1f\\x7f]''', "
        "table_name || '.' || column_name, table_name, column_name), ' union all ') from information_schema.columns "
        "where table_schema = current_schema() and data_type in ('text', 'character varying', 'character') and table_name "
        "in ('fornecedor', 'unidades', 'materiais', 'materiais_fornecedor', 'composicao', 'nota_entrada', "
        "'nota_entrada_item', 'nota_entrada_doc_referenciado', 'nota_entrada_duplicata', 'cpagar')"));
    // The query above writes one select for each text column found in the catalogue, so a column
    // added to these tables later is covered without touching the test. An empty list would make
    // the next check pass on nothing, hence the assertion.
    ASSERT_FALSE(colunas.isEmpty());
    // Joins the names of the offending columns, so a failure shows where the character got
    // through; an empty text means there were none.
    EXPECT_EQ(valor(QStringLiteral("select coalesce(string_agg(onde, ', '), '') from (%1) c").arg(colunas)), QString());
    EXPECT_EQ(contar("nota_entrada"), 1);

    // The product on the scale: one record of the layout, and nothing of the name on a line of its own.
    banco->executar(QStringLiteral("update materiais set b_exporta_peso_balanca = (mat_001 = %1)").arg(produto));
    plat::Consulta q(&banco->conexao());
    q.definirSQL(SQLProdutosBalanca());
    q.parametro(QStringLiteral("emp"), 1);
    q.abrir();
    const QString toledo = GerarItensToledoMGV6(q);
    // The export flag was left on this product alone, so one record means one CRLF. A break kept
    // in the name would add another.
    EXPECT_EQ(toledo.count(QStringLiteral("\r\n")), 1) << toledo.toStdString();
    // 258 characters of the record and the two of its line end. A name of another length must not
    // change this.
    EXPECT_EQ(toledo.size(), 258 + 2);
    const QString codigo = produto.rightJustified(6, QLatin1Char('0'));
    // The leading 07 is the department number given to category 4 above, and the product's key
    // follows, padded to six digits.
    EXPECT_TRUE(toledo.startsWith(QStringLiteral("071") + codigo + QStringLiteral("001000000GUARDANAPO  PACOTE</corte_tota")))
        << toledo.toStdString();
    // The same open query serves both layouts, so each generator has to start from the first row
    // by itself. This layout cuts the name at 22 characters, in the middle of the tag.
    EXPECT_EQ(GerarItensFilizola(q), codigo + QStringLiteral("UGUARDANAPO  PACOTE</co0001000000\r\n"));
}

// Of a file of several documents only the first is read: a later one the reader would refuse (here
// in a comment, which the XML check lets through) stops nothing, and the note is the first one's.
TEST_F(ImportacaoNFeEntrada, SoOPrimeiroDocumentoDoArquivo)
{
    QByteArray xml = NotaXML();
    // The closing tag inside the comment ends the first document for a reader that splits the text
    // on it, while an XML parser sees nothing but a comment. The second document then has an issue
    // date that is no date.
    const QByteArray resto = "<!-- </nfeProc><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><dhEmi>ontem</dhEmi></ide>"
                             "</infNFe></NFe> -->";
    xml.insert(xml.lastIndexOf("</nfeProc>"), resto);
    TVOZaNFe todos;
    // Proves that the added document really breaks a full read. Without this, the import's success
    // below would say nothing about stopping after the first one.
    EXPECT_ANY_THROW(todos.NotasFiscais().LoadFromBytes(xml));
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(xml);
    ASSERT_TRUE(imp.carregada);
    EXPECT_EQ(imp.cdsNotaEntrada.numero, 1234);
    EXPECT_EQ(imp.cdsNotaEntradaItem.size(), 4);
}

TEST_F(ImportacaoNFeEntrada, FalhaNaUltimaLinhaNaoDeixaNada)
{
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(NotaXML());
    imp.DefinirTipoItem(1, QStringLiteral("C"));
    imp.VerificaFornecedorTransportador();
    imp.VerificaProdutos(true);
    // The napkin line has no register, so it is pointed at product 2 by hand. With all four lines
    // resolved, the write gets as far as the items.
    imp.DefinirCodRefInterno(3, QStringLiteral("REF2"));
    // The trigger lets three lines in and fails on the fourth, when the header and the first items
    // are already written.
    banco->executar(QStringLiteral(
        "create function falha_item() returns trigger language plpgsql as $$ begin "
        "if new.item = 4 then raise exception 'falha injetada'; end if; return new; end $$;"
        "create trigger falha_item before insert on nota_entrada_item for each row execute function falha_item();"));
    EXPECT_THROW(imp.GravarNota(), plat::ErroBanco);
    // Rows of the header or of the first three lines would remain if the steps did not share one
    // transaction.
    for (const char* t : {"nota_entrada", "nota_entrada_item", "nota_entrada_doc_referenciado", "nota_entrada_duplicata", "cpagar",
                          "movimentoestoque"})
        EXPECT_EQ(contar(t), 0) << t;
}

TEST_F(ImportacaoNFeEntrada, ArquivosRuinsNaoDeixamNota)
{
    const QByteArray boa = NotaXML();
    TOpcoesXML zero;
    zero.quantidade4 = QStringLiteral("0.0000");
    // detalhe is the expected end of the message; null leaves the reader's own wording unchecked.
    // custos turns on the tax costs, because a zero quantity matters when the taxes are divided by
    // it. In the DOCTYPE case mid(38) drops the default note's 38-character XML declaration, as
    // the case brings its own.
    const struct {
        const char* nome;
        QByteArray conteudo;
        bool custos;
        const char* detalhe;
    } casos[] = {
        {"não é XML", QByteArrayLiteral("isto não é um XML"), false, nullptr},
        {"truncado", boa.left(boa.size() / 2), false, nullptr},
        {"vazio", QByteArray(), false, "O arquivo está vazio."},
        {"entidade externa",
         QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") + boa.mid(38), false,
         "O arquivo traz uma declaração de tipo de documento (DOCTYPE), que não é aceita."},
        {"não é NF-e", QByteArrayLiteral("<?xml version=\"1.0\"?><CFe><infCFe Id=\"CFe1\"></infCFe></CFe>"), false, nullptr},
        {"quantidade zero", NotaXML(zero), true, "O item 4 da nota tem quantidade zero!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executar(QStringLiteral("update empresas set inserir_custos_impostos_importacao_nfe = %1 where emp_001 = 1")
                            .arg(c.custos ? QStringLiteral("true") : QStringLiteral("false")));
        TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
        // A valid note is loaded first, so the failed load has something to clear. On an empty
        // form the checks below would pass even if a bad file left the old note in place.
        f.CarregarArquivo(arquivo(boa));
        ASSERT_TRUE(f.importacao.carregada);
        {
            testsupport::RespondedorTeste r;
            r.esperar();
            f.CarregarArquivo(arquivo(c.conteudo, QStringLiteral("ruim.xml")));
            // Checked before the message is taken by index, which would fail on an empty list.
            ASSERT_EQ(r.mensagens().size(), 1);
            const QString texto = r.mensagens().at(0).texto;
            EXPECT_TRUE(texto.startsWith(QStringLiteral("Não foi possível carregar este arquivo, certifique-se de que o XML é de uma "
                                                        "nota válida!\r\nDetalhes do erro: \r\n")))
                << texto.toStdString();
            if (c.detalhe) {
                EXPECT_TRUE(texto.endsWith(QString::fromUtf8(c.detalhe))) << texto.toStdString();
            }
        }
        EXPECT_FALSE(f.importacao.carregada);
        EXPECT_TRUE(f.importacao.cdsNotaEntradaItem.isEmpty());
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btImportarNFeClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhuma nota selecionada para importar!")});
    }
    EXPECT_EQ(contar("nota_entrada"), 0);
    // Over 10 MiB is not read.
    nfentrada::TImportacaoNFeEntrada imp(1);
    // Blanks after the root element are valid XML, so the size, 11 MiB over a limit of 10, is all
    // there is to refuse.
    EXPECT_THROW(imp.CarregarArquivo(arquivo(boa + QByteArray(11 * 1024 * 1024, ' '), QStringLiteral("grande.xml"))), plat::Erro);
    EXPECT_FALSE(imp.carregada);
}

TEST_F(ImportacaoNFeEntrada, BuscasDaLinha)
{
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    f.CarregarArquivo(arquivo(NotaXML()));
    QStringList vistos;
    QVariant escolha;
    // Plays the user in the search dialog: notes the column titles and the first column of the
    // rows offered, then returns escolha. The form takes the choice from valor_retorno with Tag at
    // 1, so both are set as well as the result.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        QStringList primeiros;
        for (int i = 0; i < b->dsBusca->linhas(); ++i)
            primeiros << plat::VariantTexto(b->dsBusca->valor(i, 0)).trimmed();
        vistos << b->caption_campos.join(QLatin1Char(',')) + QStringLiteral(": ") + primeiros.join(QLatin1Char(','));
        b->valor_retorno = escolha;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    // A product line lists products; a raw-material line the raw materials.
    f.grdItens->setCurrentCell(3, 1);
    escolha = QStringLiteral("REF2");
    f.btBuscaProdutoClick();
    EXPECT_EQ(f.importacao.cdsNotaEntradaItem[3].id_produto_interno, 2);
    // The same button on the same line must now search the other register, which shows that the
    // type is read at the click.
    f.importacao.DefinirTipoItem(3, QStringLiteral("C"));
    escolha = QStringLiteral("7891234567895");
    f.btBuscaProdutoClick();
    EXPECT_EQ(f.importacao.cdsNotaEntradaItem[3].id_produto_interno, 5);
    escolha = 4;
    f.btBuscaCategoriaClick();
    EXPECT_EQ(f.importacao.cdsNotaEntradaItem[3].id_categoria, 4);
    ASSERT_EQ(vistos.size(), 3);
    EXPECT_TRUE(vistos[0].startsWith(QStringLiteral("Código,Produto,Categoria,Unidade,Preço: "))) << vistos[0].toStdString();
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("REF2")));
    EXPECT_EQ(vistos[1], QStringLiteral("Código,Descrição: 7891234567895"));
    // The inactive category 2 is not offered.
    EXPECT_EQ(vistos[2], QStringLiteral("Código,Descrição,Situação: 4"));
}

TEST_F(ImportacaoNFeEntrada, TelaImportaELanca)
{
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    f.CarregarArquivo(arquivo(NotaXML()));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btImportarNFeClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        // The supplier was found, so the message names the carrier and the products alone.
        EXPECT_EQ(r.mensagens().at(0).texto,
                  QStringLiteral("Impossível fazer a importação!\r\nTransportador não encontrado no cadastro!\r\nProduto(s) não "
                                 "encontrado(s) no cadastro! Faça a importação dos cadastros ou selecione os registros "
                                 "correspondentes para cada item!\r\n"));
    }
    {
        testsupport::RespondedorTeste r;
        // Accepts the question about making the missing registers. The flour line is still of the
        // product type here, so it becomes a new product as well.
        r.responderProxima(true);
        f.btVerificarImportarCadastrosClick();
    }
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        f.btVerificarImportarCadastrosClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Todos os dados de fornecedor e produtos já encontram-se no banco de dados!")});
    }
    // The document's instalments are its payables: no manual one is offered.
    testsupport::RespondedorTeste r;
    // Answers are queued in the order the dialogs will come: yes to the confirmation, then the
    // notice of success.
    r.responderProxima(true);
    r.esperar();
    f.btImportarNFeClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a importação desta nota?"), QStringLiteral("Nota importada com sucesso!")}));
    EXPECT_EQ(f.Tag, 1);
    EXPECT_EQ(valor(QStringLiteral("select id_situacao from nota_entrada")), QStringLiteral("1"));
    EXPECT_EQ(contar("cpagar"), 3);

    // A document without instalments still asks whether the entry was charged.
    TOpcoesXML o;
    // The first note is stored under 1234, and the same number in the same year would be refused
    // as a duplicate.
    o.numero = 1235;
    // An empty text and not a null one: null would bring the three default instalments back.
    o.duplicatas = QStringLiteral("");
    TfrmControleNotaFiscalEntradaImportacao sem(nullptr, 1);
    sem.CarregarArquivo(arquivo(NotaXML(o), QStringLiteral("sem.xml")));
    testsupport::RespondedorTeste r2;
    r2.responderProxima(true);
    r2.esperar();
    // The answer to the question about charging. With no, no payable is added, and the count below
    // stays at the three of the first note.
    r2.responderProxima(false);
    sem.btImportarNFeClick();
    EXPECT_EQ(r2.textos(), (QStringList{QStringLiteral("Confirma a importação desta nota?"), QStringLiteral("Nota importada com sucesso!"),
                                        QStringLiteral("Essa entrada gerou cobrança?")}));
    EXPECT_EQ(contar("cpagar"), 3);
}

// Only a supplier's NF-e (root NFe or nfeProc of the NF-e namespace, model 55) is read; anything else
// is refused with its reason, and nothing can be registered or imported from it.
TEST_F(ImportacaoNFeEntrada, RecusaOQueNaoENFeDeFornecedor)
{
    const QByteArray boa = NotaXML();
    const qsizetype inicio = boa.indexOf("<NFe>");
    // Cuts the bare NFe element out of the envelope; 6 is the length of its closing tag. It
    // carries no namespace of its own, since that was declared on nfeProc.
    const QByteArray nfe = boa.mid(inicio, boa.indexOf("</NFe>") + 6 - inicio);
    const QByteArray ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    TOpcoesXML nfce;
    nfce.modelo = QStringLiteral("65");
    // The cases wrap or change a note that is otherwise valid, so the root, namespace or model is
    // what gets refused. nfe.mid(4) skips "<NFe" to let the namespace be written into the tag, and
    // the case without a namespace differs from the accepted one by that attribute alone.
    const struct {
        const char* nome;
        QByteArray conteudo;
        const char* motivo;  // null: accepted
    } casos[] = {
        {"NFC-e (modelo 65)", NotaXML(nfce), "O arquivo é uma NFC-e (modelo 65), não uma NF-e de fornecedor."},
        {"envelope enviNFe",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe versao=\"4.00\" " + ns + "><idLote>1</idLote><indSinc>1</indSinc>" +
             nfe + "</enviNFe>",
         "O arquivo não é uma NF-e: enviNFe."},
        {"CF-e", "<?xml version=\"1.0\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide><mod>59</mod></ide></infCFe></CFe>",
         "O arquivo não é uma NF-e: CFe."},
        {"não é XML", "Nota 1234 do fornecedor, R$ 69,10", "O arquivo não é um XML válido."},
        {"NF-e dentro de outra raiz", "<?xml version=\"1.0\"?><Pedido><NFe " + ns + nfe.mid(4) + "</Pedido>",
         "O arquivo não é uma NF-e: Pedido."},
        {"NF-e sem o namespace", QByteArray(boa).replace(ns, ""), "O arquivo não é uma NF-e: nfeProc."},
        {"NF-e modelo 55", boa, nullptr},
    };
    // Puts the row counts of seven tables into one text, so a single comparison shows whether a
    // refused file wrote anything.
    const auto linhas = [this] {
        QStringList n;
        for (const char* t : {"nota_entrada", "fornecedor", "materiais", "composicao", "unidades", "cpagar", "movimentoestoque"})
            n << QString::number(contar(t));
        return n.join(QLatin1Char(' '));
    };
    const QString antes = linhas();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
        testsupport::RespondedorTeste r;
        if (c.motivo)
            r.esperar();
        f.CarregarArquivo(arquivo(c.conteudo));
        if (!c.motivo) {
            EXPECT_TRUE(f.importacao.carregada);
            EXPECT_EQ(f.importacao.cdsNotaEntrada.numero, 1234);
            EXPECT_EQ(f.importacao.cdsNotaEntradaItem.size(), 4);
            continue;
        }
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível carregar este arquivo, certifique-se de que o XML é de "
                                                         "uma nota válida!\r\nDetalhes do erro: \r\n") +
                                          QString::fromUtf8(c.motivo)});
        EXPECT_FALSE(f.importacao.carregada);
        EXPECT_TRUE(f.importacao.cdsNotaEntradaItem.isEmpty());
        EXPECT_TRUE(f.importacao.cdsDuplicata.isEmpty());
        // Drops the refusal of the file, so that the next list holds what the two buttons say.
        r.limpar();
        r.esperar();
        f.btVerificarImportarCadastrosClick();
        f.btImportarNFeClick();
        // Two clicks and one message: the import button gives it, and the register button ends
        // without a word.
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Nenhuma nota selecionada para importar!")});
        EXPECT_EQ(linhas(), antes);
    }
}

// The document's two instalments become two payables with its numbers, due dates and values.
TEST_F(ImportacaoNFeEntrada, DuasDuplicatasDuasContasAPagar)
{
    TOpcoesXML o;
    o.duplicatas = QStringLiteral("<dup><nDup>A1</nDup><dVenc>2027-01-10</dVenc><vDup>34.55</vDup></dup>"
                                  "<dup><nDup>A2</nDup><dVenc>2027-02-10</dVenc><vDup>34.55</vDup></dup>");
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    f.CarregarArquivo(arquivo(NotaXML(o)));
    // Asserted before the import because the payables checked at the end are made from these two
    // rows.
    ASSERT_EQ(f.importacao.cdsDuplicata.size(), 2);
    {
        // The carrier and the new products have to be registered first; otherwise the import would
        // stop at its message about missing registers.
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        f.btVerificarImportarCadastrosClick();
    }
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    f.btImportarNFeClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a importação desta nota?"), QStringLiteral("Nota importada com sucesso!")}));
    // The supplier's own number, A1, goes into the description, while the document number is made
    // from the note's number and the position. Both payables carry the note's total, 69.10, beside
    // their own 34.55, and go to account 9, the seeded default.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(parcela_nota || '|' || documento || '|' || descricao || '|' || "
                                   "data_vencimento || '|' || valor || '|' || valor_nota || '|' || id_conta || '|' || id_fornecedor, "
                                   "' ; ' order by parcela_nota) from cpagar")),
              QStringLiteral("1|1234/1|Fatura do fornecedor: A1|2027-01-10|34.55|69.10|9|3 ; "
                             "2|1234/2|Fatura do fornecedor: A2|2027-02-10|34.55|69.10|9|3"));
}

// With no default account the import asks for one before anything is written: given up, nothing is
// posted; on a fresh chart of accounts the first account is made from the question itself, and
// becomes the company's default.
TEST_F(ImportacaoNFeEntrada, SemContaPadraoPerguntaAntesDeGravar)
{
    // Removes the default before the accounts, and leaves the chart empty, so the first account
    // made later gets number 1.
    banco->executar(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe = null where emp_001 = 1; delete from conta;"));
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    f.CarregarArquivo(arquivo(NotaXML()));
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        f.btVerificarImportarCadastrosClick();
    }
    QStringList explicacoes;
    // Gives up the question about the account, after keeping its explanation for the checks below.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmContaPagarNota"), [&](QDialog* d) {
        explicacoes << static_cast<TfrmContaPagarNota*>(d)->lbExplicacao->text();
        return int(QDialog::Rejected);
    });
    {
        // No answer is queued: the import must end at the account question, before it asks for
        // confirmation.
        testsupport::RespondedorTeste r;
        f.btImportarNFeClick();
    }
    ASSERT_EQ(explicacoes.size(), 1);
    EXPECT_TRUE(explicacoes[0].startsWith(QStringLiteral("Não foi definida nas configurações a conta padrão para lançamento das "
                                                         "contas a pagar.")));
    EXPECT_TRUE(explicacoes[0].contains(QStringLiteral("cadastre a primeira em \"Nova conta...\"")));
    // Tag becomes 1 after a successful import, so 0 tells that the form can still be used for
    // another try, as happens below.
    EXPECT_EQ(f.Tag, 0);
    for (const char* t : {"nota_entrada", "nota_entrada_item", "nota_entrada_duplicata", "cpagar", "movimentoestoque"})
        EXPECT_EQ(contar(t), 0) << t;

    // Answers the dialog that "Nova conta" opens from inside the account question, so this handler
    // runs nested in the next one. It saves through the dialog's own button, which writes a real
    // account.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheConta"), [](QDialog* d) {
        auto* c = static_cast<TfrmDetalheConta*>(d);
        c->edDescricao->setText(QStringLiteral("FORNECEDORES"));
        c->btSalvarClick();
        return int(QDialog::Accepted);
    });
    // Registered under the same name as the handler that gave up, and takes its place for the
    // second try.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmContaPagarNota"), [](QDialog* d) {
        auto* c = static_cast<TfrmContaPagarNota*>(d);
        EXPECT_EQ(c->cbConta->count(), 0);
        {
            testsupport::RespondedorTeste r;
            r.esperar();
            // Confirming without an account must keep the question open with a message; the steps
            // after it go on in the same dialog.
            c->btConfirmarClick();
            EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi informada a conta!")});
        }
        c->btNovaContaClick();
        // The new account is selected on return, and the box that makes it the default is already
        // ticked, so confirming is enough to store both.
        EXPECT_EQ(c->cbConta->currentText(), QStringLiteral("1 - FORNECEDORES"));
        EXPECT_TRUE(c->ckGravarPadrao->isChecked());
        c->btConfirmarClick();
        // The handler's return value is what the import gets as the dialog's result, so it has to
        // follow the dialog's own Tag.
        return c->Tag == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    f.btImportarNFeClick();
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Confirma a importação desta nota?"), QStringLiteral("Nota importada com sucesso!")}));
    EXPECT_EQ(valor(QStringLiteral("select string_agg(documento || ':' || id_conta, ' ' order by parcela_nota) from cpagar")),
              QStringLiteral("1234/1:1 1234/2:1 1234/3:1"));
    EXPECT_EQ(valor(QStringLiteral("select id_conta_padrao_cpagar_nfe from empresas where emp_001 = 1")), QStringLiteral("1"));
    // Four movements, because no line was turned into a raw material in this test.
    EXPECT_EQ(contar("movimentoestoque"), 4);

    // Without an account nor a default the write itself refuses an invoice with instalments.
    banco->executar(QStringLiteral("update empresas set id_conta_padrao_cpagar_nfe = null where emp_001 = 1"));
    TOpcoesXML o;
    // A number of its own, so that the refusal expected below is the one about the account and not
    // the duplicate rule.
    o.numero = 1236;
    nfentrada::TImportacaoNFeEntrada imp(1);
    imp.CarregarBytes(NotaXML(o));
    imp.VerificaFornecedorTransportador();
    imp.VerificaProdutos(false);
    EXPECT_THROW(imp.GravarNota(), nfentrada::ESemContaPagar);
    // Still the note of the successful try: the refusal came without leaving a header behind.
    EXPECT_EQ(contar("nota_entrada"), 1);
}

// A line that becomes a new product shows the category and the sale price it will get, and what
// the user chooses there is what the product gets.
TEST_F(ImportacaoNFeEntrada, ProdutoNovoMostraCategoriaEPreco)
{
    // A second active category to choose. Its number is above 4, so BEBIDAS stays the proposed
    // one.
    banco->executar(QStringLiteral("insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 7, 'LIMPEZA', 4)"));
    TfrmControleNotaFiscalEntradaImportacao f(nullptr, 1);
    f.CarregarArquivo(arquivo(NotaXML()));
    f.importacao.DefinirTipoItem(1, QStringLiteral("C"));
    f.importacao.VerificaProdutos(true);
    // The lines were changed in the import object and not through the form, so the grid has to be
    // filled again before its cells are read.
    f.Mostrar();
    // Line 4 (GUARDANAPO) is new; line 1 matched an existing product, line 2 is a raw material.
    EXPECT_EQ(f.grdItens->item(3, 11)->text(), QStringLiteral("4 - BEBIDAS (padrão)"));
    // The price a new product would get with margin 0, which is the unit value of the note.
    EXPECT_EQ(f.grdItens->item(3, 12)->text(), QStringLiteral("10,00"));
    EXPECT_EQ(f.grdItens->item(0, 11)->text(), QString());
    // An existing product shows its register's price, and its category cell is empty because the
    // import does not set one for it. The raw material has no sale price at all.
    EXPECT_EQ(f.grdItens->item(0, 12)->text(), QStringLiteral("8,50"));
    EXPECT_EQ(f.grdItens->item(1, 12)->text(), QString());
    EXPECT_TRUE(f.lbProdutosNovos->text().contains(QStringLiteral("em 4 - BEBIDAS, a primeira categoria ativa")));
    // Setting the cell's text acts like the user's typing: the form looks the number up and writes
    // the category's name beside it.
    f.grdItens->item(3, 11)->setText(QStringLiteral("7"));
    EXPECT_EQ(f.grdItens->item(3, 11)->text(), QStringLiteral("7 - LIMPEZA"));
    f.grdItens->item(3, 12)->setText(QStringLiteral("15,00"));
    // 15.00 over the unit value of 10.00. The edited cell went through the same calculation as
    // DefinirValorVenda.
    EXPECT_EQ(f.importacao.cdsNotaEntradaItem[3].margem, Decimal(50));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        // Below the unit value of 10.00. The cell must return to the last accepted price and not
        // keep the refused one.
        f.grdItens->item(3, 12)->setText(QStringLiteral("9,00"));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor de Venda Inválido, deve ser maior ou igual a Valor Unitário!")});
    }
    EXPECT_EQ(f.grdItens->item(3, 12)->text(), QStringLiteral("15,00"));
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        f.btVerificarImportarCadastrosClick();
    }
    // After the registers are made no line is a new product any more, so the notice is empty.
    EXPECT_EQ(f.lbProdutosNovos->text(), QString());
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    f.btImportarNFeClick();
    // The choices made in the grid reached the register: category 7 instead of the default 4, and
    // 15.00 as the price. The cost stays at 10.00 because the option that adds taxes is not
    // switched on in this test.
    EXPECT_EQ(valor(QStringLiteral("select cat_001 || '|' || mat_008 || '|' || mat_012 from materiais where mat_003 = 'GUARDANAPO PACOTE'")),
              QStringLiteral("7|15.00|10.00"));
}
