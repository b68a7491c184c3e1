// The messages of the SAT operations: the ordered object and its text, the responses as exact text,
// the request read into the CF-e and cancellation models whatever the regional settings, and every
// required-field and code-table refusal with its exact message.
#include "MensagensSAT.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Checks the SAT messages as plain data, with no device involved: JSON text in and out of the
// ordered object, responses built from a TRetornoSAT, and requests read into the sale and
// cancellation models. The request tests start from base lists of pairs that are accepted as they
// stand, apply at most one change through Montar or Venda, and pass the object to the reading
// functions, so a refusal or a changed value can be traced to one key. The base lists are constant
// and shared. The default QLocale is process-wide, so the two tests that change it put it back.
std::string s(const QString& t)
{
    return t.toStdString();
}

// ---- The object ----

TEST(ObjetoJSON, GuardaAOrdemDasChavesENulos)
{
    // The key "a" is added twice. The second call replaces the null in the middle position instead
    // of adding a fourth pair, so the whole text is compared to catch both a duplicate and a
    // change of order.
    TObjetoJSON o;
    o.AddPair(QStringLiteral("z"), 1).AddPair(QStringLiteral("a"), TValorJSON::Nulo()).AddPair(QStringLiteral("m"), "x");
    o.AddPair(QStringLiteral("a"), "depois");  // keeps its place
    EXPECT_EQ(s(o.ToJSON()), R"({"z":1,"a":"depois","m":"x"})");
}

TEST(ObjetoJSON, NumerosComPontoEmQualquerLocal)
{
    // A default-constructed QLocale takes the default in force at that moment, so it has to be
    // created before setDefault to have something to restore.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TObjetoJSON o;
    // The trailing zeros are deliberate: 2.500 must be written with its three places, not
    // shortened to 2.5.
    o.AddPair(QStringLiteral("q"), plat::Decimal::deTexto(u"2.500"));
    o.AddPair(QStringLiteral("v"), plat::Decimal::deTexto(u"-1234.5"));
    o.AddPair(QStringLiteral("n"), 1234567);
    // With Brazilian formatting these would come out as 2,500 and 1.234.567. The comma would split
    // the pair and the grouped number would not be valid JSON.
    EXPECT_EQ(s(o.ToJSON()), R"({"q":2.500,"v":-1234.5,"n":1234567})");
    const TObjetoJSON lido = TObjetoJSON::Parse(QStringLiteral(R"({"Prod_Quantidade": 2.5})"));
    EXPECT_EQ(DecimalJSON(LerValorJSON(lido, QStringLiteral("Prod_Quantidade"))), plat::Decimal::deTexto(u"2.5"));
    QLocale::setDefault(antes);
}

TEST(ObjetoJSON, TextoEscapadoELidoDeVolta)
{
    TObjetoJSON interno;
    interno.AddPair(QStringLiteral("b"), TValorJSON::Logico(true));
    TObjetoJSON o;
    o.AddPair(QStringLiteral("t"), QStringLiteral("a\"b\\c\r\n\x01é/"));
    o.AddPair(QStringLiteral("l"), std::vector<TValorJSON>{TValorJSON(interno), TValorJSON(2), TValorJSON::Nulo()});
    const QString texto = o.ToJSON();
    EXPECT_EQ(s(texto), "{\"t\":\"a\\\"b\\\\c\\r\\n\\u0001é/\",\"l\":[{\"b\":true},2,null]}");
    // The round trip compares objects, so the nested object, the list and the null inside it must
    // survive reading as well as the text.
    EXPECT_TRUE(TObjetoJSON::Parse(texto) == o);
    EXPECT_EQ(s(TObjetoJSON::Parse(QStringLiteral(R"( { "u" : "\u00e9\/" , "k":[ ] } )")).ToJSON()), R"({"u":"é/","k":[]})");
}

TEST(ObjetoJSON, TextoInvalidoRecusado)
{
    // Each text breaks one rule, among them a leading zero, a trailing comma, text after the
    // closing brace and a number with no digit before the point. "[]" is valid JSON but refused
    // too, because the top level must be an object.
    for (const char* t : {"", "[]", "{", R"({"a":})", R"({"a":01})", R"({"a":1,})", R"({"a":1} x)", R"({a:1})",
                          R"({"a":"x)", R"({"a":tru})", R"({"a":.5})"}) {
        EXPECT_THROW(TObjetoJSON::Parse(QString::fromUtf8(t)), plat::Erro) << t;
    }
}

TEST(ObjetoJSON, LeituraDeValores)
{
    // One value of each kind. LerValorJSON flattens them to text: a number gives its digits, while
    // null, a missing key and a list all give the empty text, so a caller cannot tell those three
    // apart by the result.
    const TObjetoJSON o = TObjetoJSON::Parse(QStringLiteral(R"({"t":"abc","n":12,"z":null,"l":[1],"d":"1,5"})"));
    EXPECT_EQ(s(LerValorJSON(o, QStringLiteral("t"))), "abc");
    EXPECT_EQ(s(LerValorJSON(o, QStringLiteral("n"))), "12");
    EXPECT_EQ(s(LerValorJSON(o, QStringLiteral("z"))), "");
    EXPECT_EQ(s(LerValorJSON(o, QStringLiteral("falta"))), "");
    EXPECT_EQ(s(LerValorJSON(o, QStringLiteral("l"))), "");
    // A comma is no decimal point in a message: unreadable, 0.
    EXPECT_EQ(DecimalJSON(LerValorJSON(o, QStringLiteral("d"))), plat::Decimal(0));
    // Text that is not a number gives the second argument, which is 0 when left out. A caller that
    // must tell a real 0 from an unreadable value has to pass another default, such as -1.
    EXPECT_EQ(InteiroJSON(QStringLiteral("x")), 0);
    EXPECT_EQ(InteiroJSON(QStringLiteral("x"), -1), -1);
}

// ---- Responses ----

TEST(RetornoSAT, TextosExatos)
{
    TRetornoSAT r;
    r.numeroSessao = 123456;
    r.codigoDeRetorno = 6000;
    r.mensagem = QStringLiteral("Emitido com sucesso + conteúdo notas.");
    r.serieSAT = QStringLiteral("900004019");
    r.XML = QStringLiteral("<CFe/>");
    r.Chave = QStringLiteral("35150861099008000141599000040190000024306370");
    // XML_Aut is still empty here and its key is absent from the text altogether, unlike the other
    // empty texts, which are written as "".
    EXPECT_EQ(s(MontarRetornoSAT(true, r).ToJSON()),
              R"({"tipo_fiscal":"SAT","numeroSessao":123456,"codigoDeRetorno":6000,)"
              R"("mensagem":"Emitido com sucesso + conteúdo notas.","serieSAT":"900004019","XML":"<CFe/>",)"
              R"("Chave":"35150861099008000141599000040190000024306370"})");

    // The same object is reused, so session, message, serial and key carry over from above. MFe
    // changes only tipo_fiscal, and the filled XML_Aut adds its key between XML and Chave, with
    // its inner quotes escaped.
    r.MFe = true;
    r.codigoDeRetorno = 7000;
    r.XML = QStringLiteral("<CFeCanc/>");
    r.XML_Aut = QStringLiteral("<CFe>\"venda\"</CFe>");
    EXPECT_EQ(s(MontarRetornoSAT(true, r).ToJSON()),
              R"({"tipo_fiscal":"MFE","numeroSessao":123456,"codigoDeRetorno":7000,)"
              R"("mensagem":"Emitido com sucesso + conteúdo notas.","serieSAT":"900004019","XML":"<CFeCanc/>",)"
              R"("XML_Aut":"<CFe>\"venda\"</CFe>","Chave":"35150861099008000141599000040190000024306370"})");

    // A refused sale: nothing of the device's key, empty texts stay texts.
    TRetornoSAT recusa;
    // The serial, XML and key are left unset on purpose: they must appear as "" and not as null,
    // which is how the other layout below marks a value that does not apply.
    recusa.numeroSessao = 7;
    recusa.codigoDeRetorno = 6010;
    recusa.mensagem = QStringLiteral("Erro");
    EXPECT_EQ(s(MontarRetornoSAT(true, recusa).ToJSON()),
              R"({"tipo_fiscal":"SAT","numeroSessao":7,"codigoDeRetorno":6010,"mensagem":"Erro","serieSAT":"",)"
              R"("XML":"","Chave":""})");

    // With false as first argument the object still holds session 123456, code 7000, an XML and a
    // key, yet these four go out as null. Only the message and the serial are taken from it,
    // XML_Aut is dropped, and Chave moves ahead of mensagem.
    r.mensagem = QStringLiteral("Campo Obrigatório com valor em branco [NumeroCaixa].");
    EXPECT_EQ(s(MontarRetornoSAT(false, r).ToJSON()),
              R"({"tipo_fiscal":"MFE","numeroSessao":null,"codigoDeRetorno":null,"Chave":null,)"
              R"("mensagem":"Campo Obrigatório com valor em branco [NumeroCaixa].","serieSAT":"900004019","XML":null})");
}

TEST(RetornoSAT, MensagemDaResposta)
{
    // With six parts, the fourth is the message. The shorter answer below has no such part, so its
    // three parts are joined by CRLF rather than lost, and an empty list gives an empty text.
    EXPECT_EQ(s(MensagemRespostaSAT({"123", "06001", "", "Código de ativação inválido", "", ""})),
              "Código de ativação inválido");
    EXPECT_EQ(s(MensagemRespostaSAT({"123", "06001", "x"})), "123\r\n06001\r\nx");
    EXPECT_EQ(s(MensagemRespostaSAT({})), "");
}

// ---- Requests ----

using Pares = std::vector<std::pair<const char*, TValorJSON>>;

// The documents carry punctuation so that the reading test can see it removed. The list is kept as
// pairs, not as a finished object, so that Montar can replace or leave out one key without
// disturbing the order of the others. The product and payment lists are not here, because Venda
// adds them.
const Pares& VendaBase()
{
    static const Pares p = {
        {"NumeroCaixa", 3}, {"Ambiente", "P"}, {"InfAdicCFe", "Mesa 4"}, {"Dest_CNPJCPF", "123.456.789-09"},
        {"Dest_Nome", "ANA"}, {"Emit_CNPJ", "61.099.008/0001-41"}, {"Emit_InscMun", "12.3"},
        {"Emit_InscEst", "111.111.111.111"}, {"Emit_RegTrib", 3}, {"Logradouro", "Rua A"}, {"Numero", "10"},
        {"Bairro", "Centro"}, {"Municipio", "Sao Paulo"}, {"Estado", "SP"},
        {"DescSubtotal", plat::Decimal::deTexto(u"1.50")}, {"vLei12741", plat::Decimal::deTexto(u"2.25")},
        {"totCFe", plat::Decimal::deTexto(u"23.50")},
    };
    return p;
}

// Two values serve particular checks: "102" belongs to the CSOSN table and must not touch the CST,
// and COFINS has only COFINS_vBCProd, so its vBC must stay zero. The empty codigo_anp shows that
// an optional key may be blank.
const Pares& ItemBase()
{
    static const Pares p = {
        {"Prod_Codigo", "101"}, {"Prod_EAN", "7891234567895"}, {"Prod_Descricao", "X-BURGUER"}, {"Prod_NCM", "21069090"},
        {"Prod_CFOP", "5102"}, {"Prod_Unidade", "UN"}, {"Prod_Quantidade", plat::Decimal::deTexto(u"2.5")},
        {"Prod_Unitario", plat::Decimal::deTexto(u"10")}, {"Prod_ArredTrunc", "A"},
        {"Prod_Descto", plat::Decimal::deTexto(u"0.5")}, {"Prod_InfAdic", "sem cebola"}, {"ICMS_Origem", "0"},
        {"ICMS_CSTCSOSN", "102"}, {"PIS_CST", "62"}, {"PIS_vBC", plat::Decimal::deTexto(u"25")},
        {"COFINS_CST", "74"}, {"COFINS_vBCProd", plat::Decimal::deTexto(u"9")}, {"codigo_anp", ""},
    };
    return p;
}

// The value equals totCFe of the sale, 23.50. Code 4 is expected as debit card, the entry at
// position 3 of the enumeration, since the codes count from 1.
const Pares& PagamentoBase()
{
    static const Pares p = {{"formaPagto", 4}, {"valor", plat::Decimal::deTexto(u"23.50")}, {"admCartao", 2}};
    return p;
}

// Says which part of a request a change is meant for, and so which reader Ler runs: Venda, Item
// and Pagamento all end in the sale readers, the other two in their own.
enum class Onde { Venda, Item, Pagamento, Cancelamento, Consulta };

// One change to a base request. A value replaces the key's own or adds the key if the base lacks
// it. TValorJSON::Nulo() is still a value, so it sends the key with null, which is a different
// case from sending no key at all.
struct Mudanca {
    Onde onde = Onde::Venda;
    // Not owned, and compared by content. It has to point to text that outlives the change, which
    // the string literals used here do.
    const char* chave = nullptr;
    std::optional<TValorJSON> valor;  // none: the key is left out
};

// Builds an object from the base pairs with the change applied if it is meant for this part. A
// null m gives the base untouched, and a change for another part is ignored, so the same m can be
// passed to each part of a sale.
TObjetoJSON Montar(const Pares& base, const Mudanca* m, Onde onde)
{
    TObjetoJSON o;
    bool posta = false;
    for (const auto& [chave, valor] : base) {
        if (m && m->onde == onde && qstrcmp(m->chave, chave) == 0) {
            // Set even when the key is being left out. Otherwise the check after the loop could
            // not tell a key that was handled from one that the base does not have.
            posta = true;
            if (m->valor)
                o.AddPair(QString::fromUtf8(chave), *m->valor);
            continue;
        }
        o.AddPair(QString::fromUtf8(chave), valor);
    }
    // Adds a key that the base does not hold, such as PIS_Perc in a product. It goes at the end of
    // the object.
    if (m && m->onde == onde && !posta && m->valor)
        o.AddPair(QString::fromUtf8(m->chave), *m->valor);
    return o;
}

// Puts together a whole sale: the header pairs first, then the two lists, with the change passed
// down to the part it names.
TObjetoJSON Venda(const Mudanca* m = nullptr)
{
    TObjetoJSON o = Montar(VendaBase(), m, Onde::Venda);
    for (const char* lista : {"SecProdutos", "SecFormasPagtos"}) {
        if (m && m->onde == Onde::Venda && qstrcmp(m->chave, lista) == 0) {
            // Montar has already appended this value, because the header base has no such key.
            // Adding it again replaces the pair in place, so the object still has one list.
            if (m->valor)
                o.AddPair(QString::fromUtf8(lista), *m->valor);
            continue;
        }
        // The first product is left as the base and only the second takes the change. A reader
        // that looked at the first product alone would therefore miss a refusal, and tests that
        // read a changed value must look at Det[1].
        if (qstrcmp(lista, "SecProdutos") == 0)
            o.AddPair(QStringLiteral("SecProdutos"),
                      std::vector<TValorJSON>{TValorJSON(Montar(ItemBase(), nullptr, Onde::Item)),
                                              TValorJSON(Montar(ItemBase(), m, Onde::Item))});
        else
            o.AddPair(QStringLiteral("SecFormasPagtos"),
                      std::vector<TValorJSON>{TValorJSON(Montar(PagamentoBase(), m, Onde::Pagamento))});
    }
    return o;
}

// The key keeps its "CFe" prefix and the date is day first with a four-digit year, the form the
// reader accepts. The blank Dest_CNPJCPF shows that a cancellation does not need a customer
// document.
const Pares& CancelamentoBase()
{
    static const Pares p = {{"Ambiente", "H"},
                            {"NumeroCaixa", 2},
                            {"Emit_CNPJ", "61099008000141"},
                            {"DataHoraEmissao", "15/05/2024 13:45:10"},
                            {"ChaveAut", "CFe35150861099008000141599000040190000024306370"},
                            {"Dest_CNPJCPF", ""}};
    return p;
}

// Reads the whole request of its operation as the operations do.
void Ler(Onde onde, const Mudanca* m)
{
    TVOZaSATConfig config;
    if (onde == Onde::Cancelamento) {
        vovCFeCanc::TCFeCanc canc;
        // The two empty texts are the CNPJ and the signature that end up in canc.ide. They come
        // from the caller, not from the message, and no refusal tested here depends on them.
        LerPedidoCancelamentoSAT(Montar(CancelamentoBase(), m, Onde::Cancelamento), canc, config, QString(), QString());
    } else if (onde == Onde::Consulta) {
        LerPedidoConsultaSAT(Montar({{"Ambiente", "P"}, {"numSessao", 123}}, m, Onde::Consulta), config);
    } else {
        const TObjetoJSON venda = Venda(m);
        vovCFe::TCFe cfe;
        // Both readers run over the same object because a refusal may come from either: terminal
        // and issuer data go to config, products and payments to the CF-e.
        LerConfigVendaSAT(venda, config);
        LerDadosVendaSAT(venda, cfe);
    }
}

// A change and the message it must cause. A null message stands for the usual required-field text
// with the changed key in brackets.
struct Recusa {
    Mudanca mudanca;
    const char* mensagem;
};

std::string Obrigatorio(const char* campo)
{
    return std::string("Campo Obrigatório com valor em branco [") + campo + "].";
}

TEST(PedidoSAT, CamposObrigatoriosETabelasDeCodigos)
{
    const TValorJSON nulo = TValorJSON::Nulo();
    // Blank covers more than a missing key: "  ", null and even the text " null " count as blank.
    // A 0 does not, so it reaches the code table and is refused there with its value. Table values
    // are matched exactly as received, so "a" is not "A" and " 00" is refused with its space kept
    // in the message. The payment's valor has a suffix in the brackets, so its text is written out
    // in full.
    const Recusa casos[] = {
        {{Onde::Venda, "NumeroCaixa", {}}, nullptr},
        {{Onde::Venda, "Emit_CNPJ", TValorJSON("  ")}, nullptr},
        {{Onde::Venda, "Emit_InscEst", nulo}, nullptr},
        {{Onde::Venda, "Emit_RegTrib", TValorJSON(" null ")}, nullptr},
        {{Onde::Venda, "Emit_RegTrib", TValorJSON(0)}, "Regime Tributário não cadastrado [0]."},
        {{Onde::Venda, "Emit_RegTrib", TValorJSON(4)}, "Regime Tributário não cadastrado [4]."},
        {{Onde::Venda, "totCFe", {}}, nullptr},
        {{Onde::Venda, "SecProdutos", {}}, "Não foi encontrado os produtos."},
        {{Onde::Venda, "SecProdutos", TValorJSON("itens")}, "Não foi encontrado os produtos."},
        {{Onde::Venda, "SecFormasPagtos", {}}, "Não foi encontrado as formas de pagamento."},
        {{Onde::Item, "Prod_Codigo", {}}, nullptr},
        {{Onde::Item, "Prod_Descricao", TValorJSON("")}, nullptr},
        {{Onde::Item, "Prod_NCM", {}}, nullptr},
        {{Onde::Item, "Prod_CFOP", {}}, nullptr},
        {{Onde::Item, "Prod_Unidade", {}}, nullptr},
        {{Onde::Item, "Prod_Quantidade", nulo}, nullptr},
        {{Onde::Item, "Prod_Unitario", {}}, nullptr},
        {{Onde::Item, "Prod_ArredTrunc", {}}, nullptr},
        {{Onde::Item, "Prod_ArredTrunc", TValorJSON("a")}, "Indice de Arredondamento/Truncamento não cadastrado [a]."},
        {{Onde::Item, "ICMS_Origem", {}}, nullptr},
        {{Onde::Item, "ICMS_Origem", TValorJSON("9")}, "Origem do Produto não cadastrado [9]."},
        {{Onde::Item, "ICMS_CSTCSOSN", {}}, nullptr},
        {{Onde::Item, "ICMS_CSTCSOSN", TValorJSON("999")}, "CST/CSOSN do Produto não cadastrado [999]."},
        {{Onde::Item, "ICMS_CSTCSOSN", TValorJSON(" 00")}, "CST/CSOSN do Produto não cadastrado [ 00]."},
        {{Onde::Item, "PIS_CST", {}}, nullptr},
        {{Onde::Item, "PIS_CST", TValorJSON("10")}, "PIS CST do Produto não cadastrado [10]."},
        {{Onde::Item, "COFINS_CST", {}}, nullptr},
        {{Onde::Item, "COFINS_CST", TValorJSON("1")}, "COFINS CST do Produto não cadastrado [1]."},
        {{Onde::Pagamento, "formaPagto", {}}, nullptr},
        {{Onde::Pagamento, "formaPagto", TValorJSON(0)}, "Forma de Pagamento não cadastrado [0]."},
        {{Onde::Pagamento, "formaPagto", TValorJSON(11)}, "Forma de Pagamento não cadastrado [11]."},
        {{Onde::Pagamento, "formaPagto", TValorJSON("cartão")}, "Forma de Pagamento não cadastrado [cartão]."},
        {{Onde::Pagamento, "valor", {}}, "Campo Obrigatório com valor em branco [valor - FormaPagto]."},
        {{Onde::Cancelamento, "NumeroCaixa", {}}, nullptr},
        {{Onde::Cancelamento, "ChaveAut", TValorJSON(" ")}, nullptr},
        {{Onde::Cancelamento, "DataHoraEmissao", {}}, nullptr},
        {{Onde::Cancelamento, "DataHoraEmissao", TValorJSON("2024-05-15 13:45:10")},
         "Data e hora de emissão inválida [2024-05-15 13:45:10]."},
        {{Onde::Consulta, "numSessao", nulo}, nullptr},
    };
    for (const Recusa& c : casos) {
        const std::string esperado = c.mensagem ? std::string(c.mensagem) : Obrigatorio(c.mudanca.chave);
        try {
            Ler(c.mudanca.onde, &c.mudanca);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // rows run.
            ADD_FAILURE() << c.mudanca.chave << ": accepted";
        } catch (const plat::Erro& e) {
            // what() returns a char pointer; because the other side is a std::string, the texts
            // are compared and not the addresses.
            EXPECT_EQ(e.what(), esperado) << c.mudanca.chave;
        }
    }
    // The base requests themselves are accepted.
    for (Onde o : {Onde::Venda, Onde::Cancelamento, Onde::Consulta})
        EXPECT_NO_THROW(Ler(o, nullptr));
}

TEST(PedidoSAT, AliquotasDePISECOFINSVaoAoCFeComoFracao)
{
    // The products' rates are percentages; the CF-e's pPIS and pCOFINS are the fractions the device
    // multiplies the base by. ICMS keeps its percentage.
    struct Caso {
        const char* chave;
        const char* valor;
    };
    // None of these keys is in the base product, so each is appended to the second product alone.
    // That is why Det[1] is read below.
    const Caso casos[] = {{"PIS_Perc", "0.65"}, {"PISST_Perc", "1.65"}, {"COFINS_Perc", "3"}, {"COFINSST_Perc", "7.6"},
                          {"ICMS_Perc", "18"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        const Mudanca m{Onde::Item, c.chave, TValorJSON(plat::Decimal::deTexto(QString::fromUtf8(c.valor)))};
        vovCFe::TCFe cfe;
        LerDadosVendaSAT(Venda(&m), cfe);
        const vovCFe::TImposto& imp = cfe.Det[1].Imposto;
        const QString k = QString::fromUtf8(c.chave);
        // Each key must reach its own member: the ordinary and the ST rates have separate groups,
        // and a mix-up between them would show here.
        const plat::Decimal lido = k == u"PIS_Perc"        ? imp.PIS.pPIS
                                   : k == u"PISST_Perc"    ? imp.PISST.pPis
                                   : k == u"COFINS_Perc"   ? imp.COFINS.pCOFINS
                                   : k == u"COFINSST_Perc" ? imp.COFINSST.pCOFINS
                                                           : imp.ICMS.pICMS;
        const plat::Decimal dado = plat::Decimal::deTexto(QString::fromUtf8(c.valor));
        // Four places hold a percentage of two places exactly: 0.65 becomes 0.0065 and 7.6 becomes
        // 0.076. With fewer places 0.65 would be rounded.
        EXPECT_EQ(lido, k == u"ICMS_Perc" ? dado : dado.dividido(plat::Decimal(100), 4));
    }
}

TEST(PedidoSAT, VendaLidaNoModeloEmQualquerLocal)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const TObjetoJSON venda = Venda();
    TVOZaSATConfig config;
    vovCFe::TCFe cfe;
    LerConfigVendaSAT(venda, config);
    LerDadosVendaSAT(venda, cfe);
    // Restored before the checks, because a failing ASSERT below leaves the function and would
    // pass the Brazilian default on to later tests.
    QLocale::setDefault(antes);

    EXPECT_EQ(config.ide_numeroCaixa, 3);
    EXPECT_EQ(config.ide_tpAmb, taProducao);
    // Sent as 61.099.008/0001-41; only the digits are kept, as with the two registrations that
    // follow.
    EXPECT_EQ(s(config.emit_CNPJ), "61099008000141");
    EXPECT_EQ(s(config.emit_IE), "111111111111");
    EXPECT_EQ(s(config.emit_IM), "123");
    EXPECT_EQ(config.emit_cRegTrib, RTRegimeNormal);
    // No key of the base sale carries this value or the next one, so both are expected whatever
    // the message says.
    EXPECT_EQ(config.emit_cRegTribISSQN, RTISSMicroempresaMunicipal);
    EXPECT_EQ(config.emit_indRatISSQN, irSim);

    EXPECT_EQ(s(cfe.InfAdic.infCpl), "Mesa 4");
    EXPECT_EQ(s(cfe.Dest.CNPJCPF), "12345678909");
    EXPECT_EQ(s(cfe.Dest.xNome), "ANA");
    // The base sends no address complement, so xCpl is empty and shows as two bars together.
    // Joining the fields makes a value in the wrong one visible in a single comparison.
    EXPECT_EQ(s(cfe.Entrega.xLgr + "|" + cfe.Entrega.nro + "|" + cfe.Entrega.xCpl + "|" + cfe.Entrega.UF), "Rua A|10||SP");
    EXPECT_EQ(cfe.Total.vCFe, plat::Decimal::deTexto(u"23.5"));
    EXPECT_EQ(cfe.Total.DescAcrEntr.vDescSubtot, plat::Decimal::deTexto(u"1.5"));
    EXPECT_EQ(cfe.Total.vCFeLei12741, plat::Decimal::deTexto(u"2.25"));
    EXPECT_TRUE(cfe.Total.DescAcrEntr.vAcresSubtot.ehZero());

    // Fatal on purpose: the loop indexes both products, which is only valid if they were read.
    ASSERT_EQ(cfe.Det.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const vovCFe::TDetCollectionItem& item = cfe.Det[i];
        // Items are numbered from 1, while Det is indexed from 0.
        EXPECT_EQ(item.nItem, i + 1);
        EXPECT_EQ(item.Prod.qCom, plat::Decimal::deTexto(u"2.5"));
        EXPECT_EQ(item.Prod.vUnCom, 10.0);
        EXPECT_EQ(item.Prod.vDesc, plat::Decimal::deTexto(u"0.5"));
        EXPECT_EQ(item.Prod.indRegra, irArredondamento);
        EXPECT_EQ(s(item.infAdProd), "sem cebola");
        // "102" is a Simples Nacional code: the CST keeps its default.
        EXPECT_EQ(item.Imposto.ICMS.CSOSN, csosn102);
        EXPECT_EQ(item.Imposto.ICMS.CST, cst00);
        EXPECT_EQ(item.Imposto.PIS.CST, pis62);
        EXPECT_EQ(item.Imposto.COFINS.CST, cof74);
        EXPECT_EQ(item.Imposto.PIS.vBC, plat::Decimal(25));
        // COFINS_vBCProd was sent with 9. It must not leak into vBC, for which no key was sent.
        EXPECT_TRUE(item.Imposto.COFINS.vBC.ehZero());
    }
    ASSERT_EQ(cfe.Pagto.Count(), 1);
    EXPECT_EQ(cfe.Pagto[0].cMP, mpCartaodeDebito);
    EXPECT_EQ(cfe.Pagto[0].vMP, plat::Decimal::deTexto(u"23.5"));
    EXPECT_EQ(cfe.Pagto[0].cAdmC, 2);
}

TEST(PedidoSAT, TabelasDeCodigosCompletas)
{
    // The order matters: the loop below uses the position as the enumeration's ordinal, so "00"
    // must be entry 0 and "90" entry 13. A new code has to go in the same place in both, and the
    // loop's limit of 14 must follow.
    const char* csts[] = {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90"};
    const char* csosns[] = {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900"};
    // One list serves both taxes, since PIS and COFINS accept the same codes here.
    const char* pis[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
                         "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
    // Reads a sale whose second product has the one changed key. It returns a copy of the taxes
    // because the CF-e is local and gone when the call ends.
    auto ler = [](const char* chave, const char* valor) {
        const Mudanca m{Onde::Item, chave, TValorJSON(valor)};
        vovCFe::TCFe cfe;
        LerDadosVendaSAT(Venda(&m), cfe);
        return cfe.Det[1].Imposto;
    };
    for (int i = 0; i < 14; ++i) {
        const auto imposto = ler("ICMS_CSTCSOSN", csts[i]);
        EXPECT_EQ(imposto.ICMS.CST, static_cast<TvovCSTIcms>(i)) << csts[i];
        EXPECT_EQ(CSTIcmsToStr(imposto.ICMS.CST), QString::fromLatin1(csts[i]));
        // A CST must leave the CSOSN empty. The reverse is weaker: an untouched CST is cst00, the
        // same as an explicit "00", so it is the CSOSN that tells which table the code came from.
        EXPECT_EQ(imposto.ICMS.CSOSN, csosnVazio);
    }
    // Checked by converting back to text, so the order of this list does not matter.
    for (const char* c : csosns)
        EXPECT_EQ(CSOSNIcmsToStr(ler("ICMS_CSTCSOSN", c).ICMS.CSOSN), QString::fromLatin1(c));
    for (const char* c : pis) {
        EXPECT_EQ(CstPisToStr(ler("PIS_CST", c).PIS.CST), QString::fromLatin1(c));
        EXPECT_EQ(CstCofinsToStr(ler("COFINS_CST", c).COFINS.CST), QString::fromLatin1(c));
    }
    for (int o = 0; o <= 8; ++o)
        EXPECT_EQ(ler("ICMS_Origem", QByteArray::number(o).constData()).ICMS.orig, static_cast<TvovOrigemMercadoria>(o));
    // "T" must be accepted, as a refusal would throw out of the call. The origin is the base's
    // "0", unaffected by the change.
    EXPECT_EQ(ler("Prod_ArredTrunc", "T").ICMS.orig, oeNacional);
    for (int f = 1; f <= 10; ++f) {
        const Mudanca m{Onde::Pagamento, "formaPagto", TValorJSON(f)};
        vovCFe::TCFe cfe;
        LerDadosVendaSAT(Venda(&m), cfe);
        // Codes 1 to 10 map to ordinals 0 to 9, so code 1 is the first entry.
        EXPECT_EQ(cfe.Pagto[0].cMP, static_cast<TvovCodigoMP>(f - 1));
    }
}

TEST(PedidoSAT, ListaDeProdutosVaziaSegue)
{
    // An empty list differs from a missing one: without the key, or with text in its place, the
    // sale is refused, but a list with nothing in it is read as no products and the payments are
    // still taken.
    const Mudanca m{Onde::Venda, "SecProdutos", TValorJSON(std::vector<TValorJSON>{})};
    vovCFe::TCFe cfe;
    LerDadosVendaSAT(Venda(&m), cfe);
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.Pagto.Count(), 1);
}

TEST(PedidoSAT, RegimesEAmbiente)
{
    // Regimes 1 and 2 both become Simples Nacional. Only the first pair spells out its type; the
    // others take it by deduction.
    for (const auto& [regime, esperado] : {std::pair{1, RTSimplesNacional}, {2, RTSimplesNacional}, {3, RTRegimeNormal}}) {
        const Mudanca m{Onde::Venda, "Emit_RegTrib", TValorJSON(regime)};
        TVOZaSATConfig config;
        LerConfigVendaSAT(Venda(&m), config);
        EXPECT_EQ(config.emit_cRegTrib, esperado) << regime;
    }
    // Neither a lower-case "p" nor a blank selects production; both fall back to homologation,
    // just like "H".
    for (const char* ambiente : {"H", "p", ""}) {
        const Mudanca m{Onde::Venda, "Ambiente", TValorJSON(ambiente)};
        TVOZaSATConfig config;
        LerConfigVendaSAT(Venda(&m), config);
        EXPECT_EQ(config.ide_tpAmb, taHomologacao) << ambiente;
    }
}

TEST(PedidoSAT, CancelamentoEConsulta)
{
    TVOZaSATConfig config;
    // The environment and the ID start with values the request must overwrite, so that the checks
    // below cannot pass on leftovers or defaults.
    config.ide_tpAmb = taProducao;
    vovCFeCanc::TCFeCanc canc;
    canc.infCFe.ID = QStringLiteral("resto");
    LerPedidoCancelamentoSAT(Montar(CancelamentoBase(), nullptr, Onde::Cancelamento), canc, config,
                             QStringLiteral("11222333000181"), QStringLiteral("ASSINATURA"));
    EXPECT_EQ(config.ide_tpAmb, taHomologacao);
    EXPECT_EQ(s(canc.infCFe.chCanc), "CFe35150861099008000141599000040190000024306370");
    EXPECT_EQ(s(canc.infCFe.ID), "");
    EXPECT_EQ(canc.infCFe.dEmi(), QDate(2024, 5, 15));
    EXPECT_EQ(canc.infCFe.hEmi(), QTime(13, 45, 10));
    // This is the CNPJ passed as an argument, not the Emit_CNPJ of the message, 61099008000141.
    EXPECT_EQ(s(canc.ide.CNPJ), "11222333000181");
    EXPECT_EQ(s(canc.ide.signAC), "ASSINATURA");
    EXPECT_EQ(canc.ide.numeroCaixa, 2);

    // The reader returns the session to be queried and also sets the environment, which goes back
    // to production from the homologation left by the cancellation.
    EXPECT_EQ(LerPedidoConsultaSAT(TObjetoJSON::Parse(QStringLiteral(R"({"Ambiente":"P","numSessao":654321})")), config),
              654321);
    EXPECT_EQ(config.ide_tpAmb, taProducao);
}

}  // namespace
