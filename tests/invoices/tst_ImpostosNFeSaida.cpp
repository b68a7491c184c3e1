// The outgoing NF-e's taxes and totals from typing to the authority: notes typed through the header
// editor and its line editor, sent by the list to the fake authority. Each document is schema-valid,
// its header is the sum of its items in cents, its total is the NF-e's, the local rule check is
// silent and the authority authorises it; a note with a wrong ICMS or wrong totals is refused with
// the authority's rule.
#include "FixtureNFeSaida.h"
#include "frmDetalheNotaSaida.h"
#include "frmDetalheNotaSaidaItem.h"

#include <Modal.h>

#include <QCheckBox>
#include <QLineEdit>

#include <functional>

namespace {

using namespace testsupport;

// The columns typed in the line editor after the product, in the order a user types them.
using Campos = QList<std::pair<const char*, const char*>>;

std::string c(const plat::Decimal& d)
{
    return d.arredondado(2).paraTexto().toStdString();
}

class ImpostosNFe : public TesteNFeSaida {
protected:
    void SetUp() override
    {
        TesteNFeSaida::SetUp();
        if (!TemSchemas())
            GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): impostos não enviados";
        // A state registration of São Paulo whose digits check, for the local rule check.
        banco->executar(QStringLiteral("update empresas set emp_005 = '110042490114' where emp_001 = 1;"
                                       "insert into cst_icms values (10, 'ST'), (70, 'REDUCAO E ST');"
                                       "insert into csosn_icms values (500, 'ST ANTERIOR')"));
    }

    static void digitar(QLineEdit* e, const char* texto)
    {
        ASSERT_NE(e, nullptr);
        e->setText(QString::fromUtf8(texto));
        emit e->editingFinished();
    }

    // A note of customer 6 typed in the header editor, freight on the header, each line added through
    // the item dialog (product 1, then the fields); `antes` runs on each line editor before typing.
    int digitarNota(const char* frete, const QList<Campos>& linhas,
                    const std::function<void(TfrmDetalheNotaSaidaItem&)>& antes = {})
    {
        qsizetype proxima = 0;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaidaItem"), [&](QDialog* d) {
            auto* f = static_cast<TfrmDetalheNotaSaidaItem*>(d);
            digitar(f->Edit(QStringLiteral("id_material")), "1");
            if (antes)
                antes(*f);
            for (const auto& [coluna, valor] : linhas.at(proxima))
                digitar(f->Edit(QString::fromLatin1(coluna)), valor);
            ++proxima;
            f->btSalvarClick();
            return f->result();
        });
        RespondedorTeste r;
        TfrmDetalheNotaSaida f(nullptr, 1, 0);
        digitar(f.edCliente, "6");
        digitar(f.edCFOP, "5102");
        digitar(f.edFrete, frete);
        r.responderProxima(true);  // the header is saved before its first line
        for (qsizetype i = 0; i < linhas.size(); ++i)
            f.btAdicionarItemClick();
        f.btSalvarClick();
        EXPECT_EQ(f.Tag, 1);
        EXPECT_EQ(proxima, linhas.size());
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                                  "A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?")});
        // The handler holds this call's locals.
        plat::LimparManipuladoresModais();
        return f.IdNota();
    }

    // The sums of a document's items and its header, each "vProd vDesc vFrete vOutro vBC vICMS vBCST vST vIPI".
    static std::string somasDosItens(const TNFe& d)
    {
        plat::Decimal s[9];
        for (qsizetype i = 0; i < d.Det.Count(); ++i) {
            const TDetCollectionItem& det = d.Det[i];
            const TICMS& icms = det.Imposto.ICMS;
            const plat::Decimal v[9] = {det.Prod.vProd, det.Prod.vDesc, det.Prod.vFrete, det.Prod.vOutro, icms.vBC,
                                        icms.vICMS,     icms.vBCST,     icms.vICMSST,    det.Imposto.IPI.vIPI};
            for (int k = 0; k < 9; ++k)
                s[k] += v[k];
        }
        std::string t;
        for (const plat::Decimal& x : s)
            t += (t.empty() ? "" : " ") + c(x);
        return t;
    }
    static std::string cabecalho(const TICMSTot& t)
    {
        std::string r;
        for (const plat::Decimal& x : {t.vProd, t.vDesc, t.vFrete, t.vOutro, t.vBC, t.vICMS, t.vBCST, t.vST, t.vIPI})
            r += (r.empty() ? "" : " ") + c(x);
        return r;
    }
    // The first item's ICMS as the document carries it: own "vBC pICMS vICMS", credit "pCredSN
    // vCredICMSSN", substitution "vBCST pICMSST vICMSST", charged before "vBCSTRet pST vICMSSTRet".
    static std::string icmsPrimeiroItem(const TNFe& d)
    {
        const TICMS& i = d.Det[0].Imposto.ICMS;
        return c(i.vBC) + " " + c(i.pICMS) + " " + c(i.vICMS) + " | " + c(i.pCredSN) + " " + c(i.vCredICMSSN) + " | "
               + c(i.vBCST) + " " + c(i.pICMSST) + " " + c(i.vICMSST) + " | " + c(i.vBCSTRet) + " " + c(i.pST) + " "
               + c(i.vICMSSTRet);
    }
    // The header as the editor stored it, in the document's terms: "vProd vBC vICMS vST vIPI vNF".
    std::string gravado(int id)
    {
        return v(QStringLiteral("select valor_produtos || ' ' || valor_base_icms || ' ' || valor_icms || ' ' || "
                                "valor_icms_sub || ' ' || valor_ipi || ' ' || valor_total from nota_saida where "
                                "id_nota_saida = %1")
                     .arg(id));
    }
};

TEST_F(ImpostosNFe, NotasDigitadasSaoAutorizadasComOsTotaisDosItens)
{
    const struct Caso {
        const char* nome;
        int regime;
        const char* frete;
        QList<Campos> linhas;
        const char* totais;  // the header: "vProd vDesc vFrete vOutro vBC vICMS vBCST vST vIPI", then vNF
        const char* vNF;
        const char* icms;  // the first item's, as icmsPrimeiroItem writes it
    } casos[] = {
        {"CST 00 com IPI", 3, "0",
         {{{"quantidade", "2"}, {"valor_unitario", "10,00"}, {"ipi_aliq", "10"}, {"cst_ipi", "50"}}},
         "20.00 0.00 0.00 0.00 20.00 3.60 0.00 0.00 2.00", "22.00",
         "20.00 18.00 3.60 | 0.00 0.00 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        // The operation's own ICMS besides the substitution, and the substitution in the total.
        {"CST 10 com substituição", 3, "0",
         {{{"cst", "10"}, {"valor_unitario", "85,00"}, {"mvast", "40"}, {"icms_aliq_sub", "18"},
           {"valor_base_icms_sub", "119,00"}, {"valor_icms_sub", "6,12"}, {"cst_ipi", "53"}}},
         "85.00 0.00 0.00 0.00 85.00 15.30 119.00 6.12 0.00", "91.12",
         "85.00 18.00 15.30 | 0.00 0.00 | 119.00 18.00 6.12 | 0.00 0.00 0.00"},
        // 90 × (1 − 33.33 %) = 60.003: the reduced base and its 18 %.
        {"CST 20 com desconto", 3, "0",
         {{{"cst", "20"}, {"valor_unitario", "100,00"}, {"icms_aliq_reducao", "33,33"}, {"valor_desconto", "10,00"},
           {"cst_ipi", "53"}}},
         "100.00 10.00 0.00 0.00 60.00 10.80 0.00 0.00 0.00", "90.00",
         "60.00 18.00 10.80 | 0.00 0.00 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        // The exempt line has no base, and the freight goes into the total.
        {"CST 40 e 00 com frete", 3, "10,00",
         {{{"cst", "40"}, {"quantidade", "3"}, {"cst_ipi", "53"}}, {{"cst_ipi", "53"}}},
         "20.00 0.00 10.00 0.00 5.00 0.90 0.00 0.00 0.00", "30.00",
         "0.00 0.00 0.00 | 0.00 0.00 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        // Charged before: the retained figures, outside the total.
        {"CST 60", 3, "0",
         {{{"cst", "60"}, {"quantidade", "2"}, {"valor_unitario", "8,00"}, {"icms_aliq_sub", "18"},
           {"valor_base_icms_sub", "20,00"}, {"valor_icms_sub", "3,60"}, {"cst_ipi", "53"}}},
         "16.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00", "16.00",
         "0.00 0.00 0.00 | 0.00 0.00 | 0.00 0.00 0.00 | 20.00 18.00 3.60"},
        {"CST 70", 3, "0",
         {{{"cst", "70"}, {"valor_unitario", "50,00"}, {"icms_aliq", "12"}, {"icms_aliq_reducao", "20"},
           {"mvast", "30"}, {"icms_aliq_sub", "18"}, {"valor_base_icms_sub", "52,00"}, {"valor_icms_sub", "4,56"},
           {"cst_ipi", "53"}}},
         "50.00 0.00 0.00 0.00 40.00 4.80 52.00 4.56 0.00", "54.56",
         "40.00 12.00 4.80 | 0.00 0.00 | 52.00 18.00 4.56 | 0.00 0.00 0.00"},
        // 4.995 and 4.975, each rounded by its line (halves to even): 5.00 + 4.98, not 9.97.
        {"quantidades fracionadas", 3, "0",
         {{{"quantidade", "1,5"}, {"valor_unitario", "3,33"}, {"cst_ipi", "53"}},
          {{"quantidade", "2,5"}, {"valor_unitario", "1,99"}, {"cst_ipi", "53"}}},
         "9.98 0.00 0.00 0.00 9.98 1.80 0.00 0.00 0.00", "9.98",
         "5.00 18.00 0.90 | 0.00 0.00 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        // The Simples Nacional: no base where the group has none, whatever rate the product brings.
        {"CSOSN 102 com desconto", 1, "0",
         {{{"csosn", "102"}, {"quantidade", "2"}, {"valor_desconto", "1,00"}, {"cst_ipi", "53"}}},
         "10.00 1.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00", "9.00",
         "0.00 0.00 0.00 | 0.00 0.00 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        {"CSOSN 101 com crédito", 1, "0", {{{"cst_ipi", "53"}}}, "5.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00", "5.00",
         "0.00 0.00 0.00 | 18.00 0.90 | 0.00 0.00 0.00 | 0.00 0.00 0.00"},
        {"CSOSN 500", 1, "0",
         {{{"csosn", "500"}, {"icms_aliq_sub", "18"}, {"valor_base_icms_sub", "6,00"}, {"valor_icms_sub", "1,08"},
           {"cst_ipi", "53"}}},
         "5.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00", "5.00",
         "0.00 0.00 0.00 | 0.00 0.00 | 0.00 0.00 0.00 | 6.00 18.00 1.08"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco->executar(QStringLiteral("update empresas set crt_codigo = %1 where emp_001 = 1").arg(caso.regime));
        const int id = digitarNota(caso.frete, caso.linhas);
        ASSERT_GT(id, 0);
        const std::string digitado = gravado(id);
        auto l = lista(id);
        {
            RespondedorTeste r;
            l->btEnviarNFEClick();
            EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
        }
        NotaFiscal& n = l->VOZaNFe().NotasFiscais()[0];
        EXPECT_EQ(n.cStat(), 100) << n.Msg().toStdString();
        EXPECT_EQ(situacao(id), QStringLiteral("11"));
        EXPECT_NO_THROW(n.Validar()) << n.ErroValidacao().toStdString();
        EXPECT_TRUE(n.ValidarRegrasdeNegocios()) << n.ErroRegrasdeNegocios().toStdString();

        const TNFe& d = n.NFe();
        const TICMSTot& t = d.Total.ICMSTot;
        EXPECT_EQ(cabecalho(t), caso.totais);
        EXPECT_EQ(somasDosItens(d), cabecalho(t));
        EXPECT_EQ(c(t.vNF), caso.vNF);
        EXPECT_EQ(t.vNF, t.vProd - t.vDesc + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI + t.vIPIDevol
                             - t.vICMSDeson);
        EXPECT_EQ(icmsPrimeiroItem(d), caso.icms);
        // What the editors stored is what went out.
        EXPECT_EQ(digitado, c(t.vProd) + " " + c(t.vBC) + " " + c(t.vICMS) + " " + c(t.vST) + " " + c(t.vIPI) + " " + c(t.vNF));
        EXPECT_EQ(gravado(id), digitado);
    }
}

// The old CST 10 line (its own ICMS 0 on a base and a rate), typed with the calculations off: the
// local rule check names it and the authority refuses it; the note stays being typed.
TEST_F(ImpostosNFe, IcmsQueNaoEBaseVezesAliquotaERecusado)
{
    const int id = digitarNota("0",
                               {{{"cst", "10"}, {"valor_unitario", "85,00"}, {"valor_base_icms", "85,00"},
                                 {"valor_icms", "0,00"}, {"cst_ipi", "53"}}},
                               [](TfrmDetalheNotaSaidaItem& f) { f.ckEfetuarCalculos->setChecked(false); });
    EXPECT_EQ(v(QStringLiteral("select cst || ' ' || valor_base_icms || ' ' || icms_aliq || ' ' || valor_icms from "
                               "nota_saida_item where id_nota_saida = %1")
                    .arg(id)),
              "10 85.00 18.00 0.00");
    auto l = lista(id);
    l->GerarNFe();
    NotaFiscal& n = l->VOZaNFe().NotasFiscais()[0];
    EXPECT_FALSE(n.ValidarRegrasdeNegocios());
    EXPECT_TRUE(n.ErroRegrasdeNegocios().contains(
        QStringLiteral("528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]")))
        << n.ErroRegrasdeNegocios().toStdString();
    {
        RespondedorTeste r;
        r.esperar();
        l->btEnviarNFEClick();
        ASSERT_EQ(r.textos().size(), 1);
        EXPECT_TRUE(r.textos().first().startsWith(QStringLiteral("Erro ao transmitir NFe! Detalhes do erro:\r\n")));
        EXPECT_TRUE(r.textos().first().contains(
            QStringLiteral("528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]")))
            << r.textos().first().toStdString();
    }
    EXPECT_EQ(l->VOZaNFe().NotasFiscais()[0].cStat(), 528);
    EXPECT_EQ(l->VOZaNFe().NotasFiscais()[0].Msg(),
              QStringLiteral("Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: 1]"));
    EXPECT_EQ(situacao(id), QStringLiteral("0"));
}

// A right note whose header is put one cent off is refused with the rule of the total it breaks.
TEST_F(ImpostosNFe, TotaisQueNaoSaoOsDosItensSaoRecusados)
{
    const int id = digitarNota("10,00", {{{"cst", "10"}, {"valor_unitario", "85,00"}, {"icms_aliq_sub", "18"},
                                          {"valor_base_icms_sub", "119,00"}, {"valor_icms_sub", "6,12"},
                                          {"cst_ipi", "53"}}});
    const struct {
        int regra;
        TvovMoeda TICMSTot::*campo;
        const char* motivo;
    } casos[] = {
        {531, &TICMSTot::vBC, "Rejeição: Total da BC ICMS difere do somatório dos itens"},
        {564, &TICMSTot::vProd, "Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
        {610, &TICMSTot::vNF, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
    };
    auto l = lista(id);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.regra);
        l->GerarNFe();
        NotaFiscal& n = l->VOZaNFe().NotasFiscais()[0];
        TvovMoeda& campo = n.NFe().Total.ICMSTot.*caso.campo;
        campo = campo + plat::Decimal::deMantissa(1, 2);
        l->VOZaNFe().NotasFiscais().GerarNFe();
        n.Assinar();
        EXPECT_ANY_THROW(l->VOZaNFe().Enviar(1, false, false, false));
        EXPECT_EQ(n.cStat(), caso.regra);
        EXPECT_EQ(n.Msg(), QString::fromUtf8(caso.motivo));
    }
    // Untouched, the same note is authorised.
    l->GerarNFe();
    l->VOZaNFe().NotasFiscais()[0].Assinar();
    EXPECT_NO_THROW(l->VOZaNFe().Enviar(1, false, false, false));
    EXPECT_EQ(l->VOZaNFe().NotasFiscais()[0].cStat(), 100);
}

}  // namespace
