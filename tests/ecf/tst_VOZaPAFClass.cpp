// The PAF-ECF records: the fields they normalise when set, the authorised printer's one-line form
// both ways, the DAV list's order and total.
#include <VOZaPAFClass.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = plat::Decimal;

TEST(VOZaPAFClass, NormalizacaoDosCampos)
{
    // The rows share these three objects and run in order, so each value is written over the
    // previous one. That is what gives the empty results their meaning: "sem número" and "isento"
    // must clear what an earlier row stored, not merely be ignored.
    TVOZaECFEmpresa e;
    TVOZaECFArquivo a;
    TVOZaECFInfoPaf p;
    // CNPJ and IM keep their digits up to 14: the IM row holds 18 digits and stores the first 14.
    // IE keeps the exact word "ISENTO" and otherwise digits alone, so a lower-case or indented
    // form ends up empty. MD5 is cut to 32 characters and put in capitals. Versao is cut to 10
    // before trimming: " 1.2.3 beta 7" gives " 1.2.3 bet", then "1.2.3 bet"; trimming first would
    // have kept the "a". RazaoSocial is a plain field and keeps its blanks.
    const struct {
        const char* campo;
        std::function<void(const QString&)> gravar;
        std::function<QString()> ler;
        const char* dado;
        const char* guardado;
    } casos[] = {
        {"CNPJ", [&](const QString& v) { e.SetCNPJ(v); }, [&] { return e.CNPJ(); }, "01.234.567/0001-22", "01234567000122"},
        {"CNPJ", [&](const QString& v) { e.SetCNPJ(v); }, [&] { return e.CNPJ(); }, "012345670001229999", "01234567000122"},
        {"CNPJ", [&](const QString& v) { e.SetCNPJ(v); }, [&] { return e.CNPJ(); }, "sem número", ""},
        {"IE", [&](const QString& v) { e.SetIE(v); }, [&] { return e.IE(); }, "ISENTO", "ISENTO"},
        {"IE", [&](const QString& v) { e.SetIE(v); }, [&] { return e.IE(); }, "isento", ""},
        {"IE", [&](const QString& v) { e.SetIE(v); }, [&] { return e.IE(); }, " ISENTO", ""},
        {"IE", [&](const QString& v) { e.SetIE(v); }, [&] { return e.IE(); }, "012.345.678.90", "01234567890"},
        {"IM", [&](const QString& v) { e.SetIM(v); }, [&] { return e.IM(); }, "IM 1.234-5 / 6789012345678", "12345678901234"},
        {"RazaoSocial", [&](const QString& v) { e.RazaoSocial = v; }, [&] { return e.RazaoSocial; }, " Loja 1 ", " Loja 1 "},
        // the name cut to 40 before it is trimmed
        {"Nome", [&](const QString& v) { a.SetNome(v); }, [&] { return a.Nome(); }, "  C:\\PAF\\programa.exe  ",
         "C:\\PAF\\programa.exe"},
        {"Nome", [&](const QString& v) { a.SetNome(v); }, [&] { return a.Nome(); },
         "123456789012345678901234567890123456789 xyz", "123456789012345678901234567890123456789"},
        {"MD5", [&](const QString& v) { a.SetMD5(v); }, [&] { return a.MD5(); },
         "0123456789abcdef0123456789abcdef01234567", "0123456789ABCDEF0123456789ABCDEF"},
        {"MD5", [&](const QString& v) { a.SetMD5(v); }, [&] { return a.MD5(); }, " abc ", "ABC"},
        {"Versao", [&](const QString& v) { p.SetVersao(v); }, [&] { return p.Versao(); }, " 1.2.3 beta 7", "1.2.3 bet"},
        {"Versao", [&](const QString& v) { p.SetVersao(v); }, [&] { return p.Versao(); }, "10.0", "10.0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.dado);
        c.gravar(QString::fromUtf8(c.dado));
        EXPECT_EQ(c.ler().toStdString(), std::string(c.guardado));
    }

    // a file added by its name goes through the same rule
    TVOZaECFArquivos arquivos;
    // Add returns the index of the new entry, for a name as well as for an object whose ownership
    // is handed over.
    EXPECT_EQ(arquivos.Add(QStringLiteral("  um.dll ")), 0);
    EXPECT_EQ(arquivos.Add(std::make_unique<TVOZaECFArquivo>()), 1);
    EXPECT_EQ(arquivos[0]->Nome(), QStringLiteral("um.dll"));
    EXPECT_EQ(arquivos.Count(), 2);

    // what starts empty, false or first
    const TVOZaECFIdentificacaoPAF id;
    // Both Paf() and ECFsAutorizados() are used on a freshly built constant object, so the
    // identification has to create them itself.
    EXPECT_TRUE(id.Paf()->Nome.isEmpty());
    EXPECT_EQ(id.Paf()->TipoFuncionamento, tpfStandAlone);
    EXPECT_EQ(id.Paf()->IntegracaoPAFECF, tpiRetaguarda);
    EXPECT_FALSE(id.Paf()->TrocoEmCartao);
    EXPECT_EQ(id.ECFsAutorizados()->Count(), 0);
}

TEST(VOZaPAFClass, LinhaDadosNosDoisSentidos)
{
    // A single object takes all the lines in turn, which matters for the last rows of the table.
    TVOZaAACECF ecf;
    // Four fields are enough to be accepted: the missing fifth leaves CNI at 0, and the grand
    // total 1234,567 is rounded to 1234.57. Writing the line back gives five fields, with a
    // decimal comma.
    ecf.SetLinhaDados(QStringLiteral("BE0123456789|3|1234,567|20200131235959"));
    EXPECT_EQ(ecf.NumeroSerie, QStringLiteral("BE0123456789"));
    EXPECT_EQ(ecf.CRO, 3);
    EXPECT_EQ(ecf.ValorGT(), D::deTexto(u"1234.57"));
    EXPECT_EQ(ecf.DtHrAtualizado, QDateTime(QDate(2020, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(ecf.CNI, 0);
    EXPECT_EQ(ecf.LinhaDados(), QStringLiteral("BE0123456789|3|1234,57|20200131235959|0"));

    // The order of the rows counts: the two refused lines expect the values left by X4. Decimals
    // are not padded, so 99.5 comes back as 99,5 and 100 stays 100. "1.234,5" is not accepted as a
    // number and reads as 0. A date of seven digits or an hour of 25 gives no moment, written as
    // fourteen zeros.
    const struct {
        const char* linha;
        const char* lida;
    } casos[] = {
        // five fields, a point for the decimals, a whole grand total
        {"X1|12|99.5|20261220083000|7", "X1|12|99,5|20261220083000|7"},
        {"X2|0|100|20261220083000|1", "X2|0|100|20261220083000|1"},
        // fields that are no numbers read as 0, a moment that is none as none
        {"X3|três|1.234,5|2026133|x", "X3|0|0|00000000000000|0"},
        {"X4|1|2|20261231250000|", "X4|1|2|00000000000000|0"},
        // three fields: nothing changes
        {"Y|9|9", "X4|1|2|00000000000000|0"},
        {"", "X4|1|2|00000000000000|0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        ecf.SetLinhaDados(QString::fromUtf8(c.linha));
        // Comparing the line written back checks the five fields at once.
        EXPECT_EQ(ecf.LinhaDados().toStdString(), std::string(c.lida));
    }
}

TEST(VOZaPAFClass, DAVsPorDiaENumeroComoTextoETotal)
{
    TVOZaECFDAVs davs;
    EXPECT_EQ(davs.ValorTotalAcumulado(), D(0));
    // The numbers are chosen so that text order differs from numeric order: "10" comes before "9",
    // and "B" before "b". " 1" would lead as text, but its later day puts it last.
    const struct {
        const char* numero;
        QDate dia;
        const char* valor;
    } entrada[] = {
        {"9", {2026, 12, 2}, "10.00"},  {"10", {2026, 12, 2}, "0.05"}, {" 1", {2026, 12, 3}, "1.10"},
        {"b", {2026, 12, 1}, "2"},      {"B", {2026, 12, 1}, "3"},
    };
    for (const auto& e : entrada) {
        TVOZaECFDAV* d = davs.New();
        d->Numero = QString::fromUtf8(e.numero);
        // All entries have the same hour, so those of one day tie and the number decides.
        d->DtEmissao = QDateTime(e.dia, QTime(23, 0));
        d->Valor = D::deTexto(QString::fromUtf8(e.valor));
    }
    // New() returns an entry still to be filled in, so sorting has to wait until the fields are
    // set.
    davs.Ordenar();
    QStringList ordem;
    for (const auto& d : davs)
        ordem << d->Numero;
    EXPECT_EQ(ordem.join(QLatin1Char(',')).toStdString(), "B,b,10,9, 1");
    // 10.00 + 0.05 + 1.10 + 2 + 3 = 16.15.
    EXPECT_EQ(davs.ValorTotalAcumulado(), D::deTexto(u"16.15"));

    TVOZaECFDAV copia;
    // Index 2 is the position after sorting, which is the entry "10", not the third one added.
    copia.Assign(*davs[2]);
    EXPECT_EQ(copia.Numero, QStringLiteral("10"));
    EXPECT_EQ(copia.Valor, D::deTexto(u"0.05"));
}

}  // namespace
