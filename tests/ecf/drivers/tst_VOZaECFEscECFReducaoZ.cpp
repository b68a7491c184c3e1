// The last Z of an ESC/ECF printer from its registers as the printer answers them: the Z register
// "17|" + CRZ with its totalizer groups, the Epson register walked by its counts, and the fiscal-memory
// reading a Bematech is read from when it answers with another reduction. The registers are literals
// here, one reply per register, so each test shows what is read from where.
#include "EmuladorEscECF.h"
#include "PontaECF.h"
#include "PortasCOMIsoladas.h"

#include <VOZaECFDadosRZ.h>
#include <VOZaECFEscECFReducaoZ.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Marca = TVOZaECFEscECFReducaoZ::TMarca;

plat::Decimal dec(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

QStringList campos(const std::vector<const char*>& cs)
{
    QStringList r;
    for (const char* c : cs)
        r << QString::fromUtf8(c);
    return r;
}

// The fourteen fields before the totalizer groups: CRZ 12 of 19/12/2026, issued at 23:10:05.
QStringList cabecalho17(const char* crz = "12")
{
    return campos({crz, "19122026", "19122026231005", "3", "000100", "000150", "0", "150000", "500", "200", "1000",
                   "300", "100", "50"});
}

// A printer that answers each register from a table, noting every register asked.
struct Impressora {
    std::map<QString, std::vector<QStringList>> registros;
    std::map<int, QStringList> leiturasMF;
    QStringList pedidos;
    std::vector<int> leiturasPedidas;
    TVOZaECFAliquotas aliquotas;
    TVOZaECFEscECFReducaoZ z;
    TVOZaECFDadosRZ dados;

    explicit Impressora(Marca m)
    {
        z.Marca = m;
        z.Aliquotas = &aliquotas;
        z.LerRegistro = [this](const QString& r) {
            pedidos << r;
            auto& respostas = registros[r];
            if (respostas.empty())
                return QStringList();
            QStringList c = respostas.front();
            if (respostas.size() > 1)
                respostas.erase(respostas.begin());
            return c;
        };
        z.LeituraMemoriaFiscal = [this](int crz) {
            leiturasPedidas.push_back(crz);
            return leiturasMF[crz];
        };
        registros[QStringLiteral("8")] = {campos({"0", "0", "0", "9876543"})};
    }
    void aliquota(char tipo, const char* valor, const char* total)
    {
        auto a = std::make_unique<TVOZaECFAliquota>();
        a->SetTipo(QLatin1Char(tipo));
        a->Aliquota = dec(valor);
        a->Total = dec(total);
        aliquotas.Add(std::move(a));
    }
    QString ler(const char* numCRZ = "12") { return z.GetDadosUltimaReducaoZ(dados, QString::fromLatin1(numCRZ)); }
};

std::string mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaECFErro& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

TEST(EscECFReducaoZ, TotalizadorPorNomeETaxa)
{
    struct Caso {
        Marca marca;
        std::vector<const char*> campos;
        const char* nome;
        const char* taxa;
        const char* esperado;
    } casos[] = {
        {Marca::marOutra, {"T", "1800", "12345"}, "T", "18", "123.45"},
        {Marca::marOutra, {"T", "18,00", "12345"}, "T", "18", "123.45"},
        {Marca::marOutra, {"T", "18.00", "500"}, "T", "18", "5.00"},
        {Marca::marOutra, {"T", "18", "12345"}, "T", "0.18", "123.45"},
        {Marca::marOutra, {"T", "18", "12345"}, "T", "18", "-1"},
        // The search goes on past a group of another rate, and past a name that only looks alike.
        {Marca::marOutra, {"T", "1200", "100", "T", "1800", "200"}, "T", "18", "2.00"},
        {Marca::marOutra, {"TT", "1800", "100", "S", "1800", "300"}, "S", "18", "3.00"},
        {Marca::marOutra, {"F1", "0", "1000"}, "F1", "0", "10.00"},
        {Marca::marDaruma, {"F1", "1000", "F2", "2000"}, "F1", "0", "10.00"},
        {Marca::marDaruma, {"T", "1800", "700"}, "T", "18", "7.00"},
        // The register's last pair counts too.
        {Marca::marDaruma, {"F2", "300", "F1", "1000"}, "F1", "0", "10.00"},
        {Marca::marDaruma, {"T", "1800"}, "T", "18", "-1"},
        {Marca::marOutra, {"T", "1800", "abc"}, "T", "18", "-1.00"},
        {Marca::marOutra, {"T", "1800"}, "T", "18", "-1"},
        {Marca::marOutra, {}, "F1", "0", "-1"},
    };
    for (const Caso& c : casos) {
        TVOZaECFEscECFReducaoZ z;
        z.Marca = c.marca;
        z.SetCampos(campos(c.campos));
        EXPECT_EQ(z.ValorTotalizadorZ(QString::fromLatin1(c.nome), dec(c.taxa)), dec(c.esperado))
            << c.nome << " " << c.taxa << " " << z.ValorTotalizadorZ(QString::fromLatin1(c.nome), dec(c.taxa));
    }
}

TEST(EscECFReducaoZ, RegistroZCompletoNoTextoDaReducao)
{
    Impressora imp(Marca::marOutra);
    imp.aliquota('T', "18", "0");
    imp.aliquota('S', "5", "77");
    imp.aliquota('T', "0.18", "0");
    imp.registros[QStringLiteral("17|12")] = {cabecalho17() + campos({"T", "1800", "100000", "T", "18", "2500", "F1",
                                                                       "0", "1000", "F2", "0", "500", "IS1", "0", "250"})};
    const QString texto = imp.ler(" 12 ");

    EXPECT_EQ(imp.pedidos, campos({"17|12", "8"}));
    const TVOZaECFDadosRZ& d = imp.dados;
    EXPECT_EQ(d.CRZ, 12);
    EXPECT_EQ(d.CRO, 3);
    EXPECT_EQ(d.COO, 150);
    EXPECT_EQ(d.NumeroCOOInicial, QByteArray("000100"));
    EXPECT_EQ(d.DataDoMovimento().date(), QDate(2026, 12, 19));
    EXPECT_EQ(d.DataHoraEmissao, QDateTime(QDate(2026, 12, 19), QTime(23, 10, 5)));
    EXPECT_EQ(d.ValorVendaBruta, dec("1500"));
    EXPECT_EQ(d.DescontoICMS, dec("5"));
    EXPECT_EQ(d.AcrescimoICMS, dec("2"));
    EXPECT_EQ(d.CancelamentoICMS, dec("10"));
    EXPECT_EQ(d.DescontoISSQN, dec("3"));
    EXPECT_EQ(d.AcrescimoISSQN, dec("1"));
    EXPECT_EQ(d.CancelamentoISSQN, dec("0.5"));
    EXPECT_EQ(d.ValorGrandeTotal, dec("98765.43"));
    EXPECT_EQ(d.SubstituicaoTributariaICMS, dec("15"));
    EXPECT_EQ(d.IsentoISSQN, dec("2.5"));

    // Each rate as a copy with the day's total; the one the register does not list keeps its own.
    ASSERT_EQ(d.TodasAliquotas.Count(), 3);
    EXPECT_EQ(d.TodasAliquotas[0]->Total, dec("1000"));
    EXPECT_EQ(d.TodasAliquotas[1]->Total, dec("77"));
    EXPECT_EQ(d.TodasAliquotas[2]->Total, dec("25"));
    EXPECT_EQ(imp.aliquotas[0]->Total, dec("0"));

    for (const char* linha : {"NumCRZ = 000012", "NumCOO = 000150", "NumCOOInicial = 000100", "DataMovimento = 19/12/26",
                              "DataHoraEmissao = 19/12/26 23:10:05", "VendaBruta = 1500,00", "GrandeTotal = 98765,43"})
        EXPECT_TRUE(texto.contains(QLatin1String(linha) + QLatin1String("\r\n"))) << linha << "\n" << texto.toStdString();
}

TEST(EscECFReducaoZ, GruposNaoTributadosSomadosPorMarca)
{
    struct Caso {
        Marca marca;
        std::vector<const char*> grupos;
        const char* substituicao;
        const char* naoTributadoISSQN;
    } casos[] = {
        {Marca::marOutra, {"F1", "0", "1000", "F2", "0", "500"}, "15", "-1"},
        {Marca::marOutra, {"F2", "0", "500", "NS3", "0", "40"}, "5", "0.4"},
        {Marca::marOutra, {"N1", "0", "100"}, "-1", "-1"},
        // A Daruma lists them as pairs: the amount right after the code.
        {Marca::marDaruma, {"F1", "1000", "F3", "250", "NS1", "0", "X"}, "12.5", "0"},
    };
    for (const Caso& c : casos) {
        Impressora imp(c.marca);
        imp.registros[QStringLiteral("17|12")] = {cabecalho17() + campos(c.grupos)};
        imp.ler();
        EXPECT_EQ(imp.dados.SubstituicaoTributariaICMS, dec(c.substituicao)) << *c.grupos.begin();
        EXPECT_EQ(imp.dados.NaoTributadoISSQN, dec(c.naoTributadoISSQN)) << *c.grupos.begin();
    }
}

TEST(EscECFReducaoZ, ErrosAntesEDepoisDoRegistro)
{
    struct Caso {
        const char* numCRZ;
        std::vector<QStringList> respostas;
        const char* erro;
        QStringList pedidos;
    } casos[] = {
        {"abc", {cabecalho17()}, "Erro ao obter CRZ atual", {}},
        {"", {cabecalho17()}, "Erro ao obter CRZ atual", {}},
        {"-1", {cabecalho17()}, "Erro ao obter CRZ atual", {}},
        {"12", {}, "Erro ao obter Dados da Redução Z: 12", campos({"17|12", "17|12", "17|12"})},
        {"12", {campos({"erro: reducao inexistente", "tente depois"})}, "erro: reducao inexistente\ntente depois",
         campos({"17|12"})},
        // Too few fields, or dates that are not dates, end in an error: nothing half filled is taken.
        {"12", {campos({"12", "19122026", "19122026231005", "3", "000100", "000150", "0"})},
         "Índice de lista fora dos limites (7)", campos({"17|12"})},
        {"12", {campos({"12", "31022026", "19122026231005", "3", "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"})},
         "'31022026' não é uma data válida", campos({"17|12"})},
        {"12", {campos({"12", "19122026", "1912202625", "3", "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"})},
         "'1912202625' não é uma data válida", campos({"17|12"})},
    };
    for (Caso& c : casos) {
        Impressora imp(Marca::marOutra);
        if (!c.respostas.empty())
            imp.registros[QStringLiteral("17|12")] = c.respostas;
        EXPECT_EQ(mensagem([&] { imp.ler(c.numCRZ); }), c.erro) << c.numCRZ;
        EXPECT_EQ(imp.pedidos, c.pedidos) << c.erro;
    }
}

TEST(EscECFReducaoZ, RegistroVazioLidoAteTresVezes)
{
    Impressora imp(Marca::marOutra);
    imp.registros[QStringLiteral("17|12")] = {QStringList(), QStringList(), cabecalho17()};
    imp.ler();
    EXPECT_EQ(imp.pedidos, campos({"17|12", "17|12", "17|12", "8"}));
    EXPECT_EQ(imp.dados.CRZ, 12);
}

// The Epson register "99|30&" + CRZ as 54 fields, each count leading to the next part: the first list
// with one entry (field 4), three empty lists, the counters from field 14, the grand total at 25, the
// ICMS non-taxed codes counted at 44 and the ISSQN ones at 49.
QStringList registroEpson()
{
    QStringList p(54, QStringLiteral("0"));
    const std::pair<int, const char*> valores[] = {
        {4, "1"},     {14, "7"},     {17, "8"},      {18, "9"},     {19, "10"},   {20, "11"},    {22, "12"},
        {25, "555"},  {44, "3"},     {45, "F1"},     {46, "N1"},    {47, "I1"},   {48, "100"},   {49, "200"},
        {50, "300"},  {51, "2"},     {52, "FS1"},    {53, "XX1"},
    };
    for (const auto& [i, v] : valores)
        p[i] = QString::fromLatin1(v);
    p << QStringLiteral("400") << QStringLiteral("500");
    return p;
}

TEST(EscECFReducaoZ, RegistroEpsonPercorridoPelasContagens)
{
    Impressora imp(Marca::marEpson);
    imp.registros[QStringLiteral("17|12")] = {cabecalho17() + campos({"F1", "0", "1000"})};
    imp.registros[QStringLiteral("99|30&12")] = {registroEpson()};
    imp.ler();
    EXPECT_EQ(imp.pedidos, campos({"17|12", "99|30&12"}));
    const TVOZaECFDadosRZ& d = imp.dados;
    EXPECT_EQ(d.GNF, 7);
    EXPECT_EQ(d.CCF, 8);
    EXPECT_EQ(d.CFD, 9);
    EXPECT_EQ(d.CCDC, 10);
    EXPECT_EQ(d.GRG, 11);
    EXPECT_EQ(d.CFC, 12);
    EXPECT_EQ(d.ValorGrandeTotal, dec("5.55"));
    // The Z register's F1 and the Epson register's F1 together.
    EXPECT_EQ(d.SubstituicaoTributariaICMS, dec("11"));
    EXPECT_EQ(d.NaoTributadoICMS, dec("2"));
    EXPECT_EQ(d.IsentoICMS, dec("3"));
    EXPECT_EQ(d.SubstituicaoTributariaISSQN, dec("4"));
    EXPECT_EQ(d.IsentoISSQN, dec("-1"));

    Impressora curto(Marca::marEpson);
    curto.registros[QStringLiteral("17|12")] = {cabecalho17()};
    curto.registros[QStringLiteral("99|30&12")] = {registroEpson().mid(0, 40)};
    EXPECT_EQ(mensagem([&] { curto.ler(); }), "Índice de lista fora dos limites (41)");
}

QString metades(const char* a, const char* b)
{
    return QString::fromLatin1(a).leftJustified(24) + QString::fromLatin1(b).leftJustified(24);
}

// A fiscal-memory reading of reduction 12: its line at the positions the reading prints, the sales
// two lines below, then the named values two to a line up to the dashes.
QStringList leituraMF12()
{
    return {QStringLiteral("LEITURA DA MEMORIA FISCAL"),
            QStringLiteral("0012 antes do cabecalho nao conta"),
            QStringLiteral("CRZ        CRO  COO        DATA"),
            QStringLiteral("0011       002  000000090  18/12/2026 23:00:00"),
            QStringLiteral("0012       002  000000150  19/12/2026 23:10:05"),
            QStringLiteral("           --"),
            QStringLiteral("000042 1.500,00"),
            metades("DT = 10,00", "AT=2,00"),
            metades("T18,00%=1.000,00", "T07,00%=20,00"),
            metades("F1=50,00", "F2=25,00"),
            metades("CT=3,00", "DT=99,00"),
            QString(40, QLatin1Char('-')),
            metades("DS=99,00", "FS1=1,00")};
}

TEST(EscECFReducaoZ, BematechComOutraReducaoLidaDaMemoriaFiscal)
{
    Impressora imp(Marca::marBematech);
    imp.aliquota('T', "18", "0");
    imp.aliquota('T', "7", "0");
    imp.aliquota('S', "5", "33");
    imp.registros[QStringLiteral("17|12")] = {cabecalho17("11") + campos({"T", "1800", "999999"})};
    imp.leiturasMF[12] = leituraMF12();
    const QString texto = imp.ler();

    EXPECT_EQ(imp.leiturasPedidas, std::vector<int>{12});
    EXPECT_EQ(imp.pedidos, campos({"17|12", "8"}));
    const TVOZaECFDadosRZ& d = imp.dados;
    EXPECT_EQ(d.CRZ, 12);
    EXPECT_EQ(d.CRO, 2);
    EXPECT_EQ(d.COO, 150);
    EXPECT_EQ(d.CFC, 42);
    EXPECT_EQ(d.DataDoMovimento().date(), QDate(2026, 12, 19));
    EXPECT_EQ(d.ValorVendaBruta, dec("1500"));
    // A name serves once: the second "DT" is not taken; names after the dashes are not read.
    EXPECT_EQ(d.DescontoICMS, dec("10"));
    EXPECT_EQ(d.AcrescimoICMS, dec("2"));
    EXPECT_EQ(d.CancelamentoICMS, dec("3"));
    EXPECT_EQ(d.DescontoISSQN, dec("-1"));
    EXPECT_EQ(d.SubstituicaoTributariaICMS, dec("75"));
    EXPECT_EQ(d.SubstituicaoTributariaISSQN, dec("-1"));
    EXPECT_EQ(d.ValorGrandeTotal, dec("98765.43"));
    ASSERT_EQ(d.TodasAliquotas.Count(), 3);
    EXPECT_EQ(d.TodasAliquotas[0]->Total, dec("1000"));
    EXPECT_EQ(d.TodasAliquotas[1]->Total, dec("20"));
    EXPECT_EQ(d.TodasAliquotas[2]->Total, dec("33"));
    EXPECT_TRUE(texto.contains(QLatin1String("NumCRZ = 000012\r\n"))) << texto.toStdString();

    // A reading without that reduction fills nothing from it; the grand total still comes from "8".
    Impressora sem(Marca::marBematech);
    sem.registros[QStringLiteral("17|12")] = {cabecalho17("11")};
    sem.leiturasMF[12] = leituraMF12().mid(0, 4);
    sem.ler();
    EXPECT_EQ(sem.dados.CRZ, -1);
    EXPECT_EQ(sem.dados.ValorVendaBruta, dec("-1"));
    EXPECT_EQ(sem.dados.ValorGrandeTotal, dec("98765.43"));

    // Another brand answering another reduction keeps the register's own data.
    Impressora outra(Marca::marDaruma);
    outra.registros[QStringLiteral("17|12")] = {cabecalho17("11")};
    outra.ler();
    EXPECT_TRUE(outra.leiturasPedidas.empty());
    EXPECT_EQ(outra.dados.CRZ, 11);
}

// The emulated printer's side, frames written by hand: SOH, SEQ, CMD, EXT, TBC (low byte first), BRC,
// CHK (the sum from SEQ on); the reply's BRS sits between TBR and CHK.
struct Linha : ecfteste::PontaECF {
    explicit Linha(const QString& caminho) : PontaECF(caminho, B9600) {}
    quint8 seq = 1;

    QByteArray executar(quint8 cmd, const QByteArray& brc)
    {
        QByteArray q;
        q.append(char(seq++)).append(char(cmd)).append('\0');
        q.append(char(brc.size() & 0xFF)).append(char(brc.size() >> 8)).append(brc);
        q.append(char(ecfteste::EmuladorEscECF::soma(q)));
        enviar('\x01' + q);
        EXPECT_EQ(lerAte([](const QByteArray& r) { return !r.isEmpty(); }), QByteArray("\x06"));
        enviar(QByteArray("\x05\x00", 2));
        const QByteArray r = lerAte([](const QByteArray& r) {
            return r.size() >= 12 && r.size() >= 12 + (quint8(r.at(9)) | (quint8(r.at(10)) << 8));
        });
        EXPECT_GE(r.size(), 12);
        EXPECT_EQ(r.size() >= 5 ? int(r.at(4)) : -1, 0) << "CAT";
        return r.mid(11, r.size() - 12);
    }
    QStringList registro(const QString& nome)
    {
        QStringList campos = QString::fromLatin1(executar(26, nome.toLatin1() + '|')).split(QLatin1Char('|'));
        campos.removeLast();
        return campos;
    }
};

// Two days reduced on the emulated printer (CRZ 12 and 13), then the first read again by a new emulator
// on the same state file: straight from register 17, or on a Bematech (whose register 17 holds only
// the last reduction) from the fiscal-memory reading of reduction 12.
TEST(EscECFReducaoZ, RegistrosDoEmuladorDepoisDeReiniciado)
{
    struct Caso {
        const char* marca;
        Marca m;
    } casos[] = {{"EPSON", Marca::marEpson}, {"DARUMA", Marca::marDaruma}, {"BEMATECH", Marca::marBematech}};
    for (const Caso& c : casos) {
        ecfteste::PortasCOMIsoladas portas;
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("estado.ini"));
        {
            ecfteste::EmuladorEscECF emu(9, arquivo, c.marca);
            Linha l(emu.caminho());
            auto& e = emu.estado();
            e.CRZ = 11;
            e.aliquotas[1] = {dec("18"), false};
            for (const char* dia : {"2026-12-19", "2026-12-20"}) {
                const QDate d = QDate::fromString(QString::fromLatin1(dia), Qt::ISODate);
                e.relogio = QDateTime(d, QTime(23, 10, 5));
                e.diaMovimento = d;
                const int k = d.day() - 18;
                e.totais[QStringLiteral("01")] = dec("100") * k;
                e.totais[QStringLiteral("F1")] = dec("10") * k;
                e.totais[QStringLiteral("FS1")] = dec("4") * k;
                e.vendaBruta = dec("114") * k;
                e.descontos = dec("1.5") * k;
                l.executar(21, "||0|");
            }
        }
        ecfteste::EmuladorEscECF emu(9, arquivo, c.marca);
        emu.definirRegistrador(QStringLiteral("8"), {"0", "0", "0", "123456"});
        Linha l(emu.caminho());
        Impressora imp(c.m);
        imp.aliquota('T', "18", "0");
        imp.z.LerRegistro = [&](const QString& r) {
            imp.pedidos << r;
            return l.registro(r);
        };
        imp.z.LeituraMemoriaFiscal = [&](int crz) {
            imp.leiturasPedidas.push_back(crz);
            const QByteArray n = QByteArray::number(crz);
            return QString::fromLatin1(l.executar(22, "1|1|2|" + n + "|" + n + "|")).split(QStringLiteral("\r\n"));
        };
        imp.ler("12");
        const TVOZaECFDadosRZ& d = imp.dados;
        EXPECT_EQ(d.CRZ, 12) << c.marca;
        EXPECT_EQ(d.DataDoMovimento().date(), QDate(2026, 12, 19)) << c.marca;
        EXPECT_EQ(d.ValorVendaBruta, dec("114")) << c.marca;
        EXPECT_EQ(d.DescontoICMS, dec("1.5")) << c.marca;
        EXPECT_EQ(d.SubstituicaoTributariaICMS, dec("10")) << c.marca;
        EXPECT_EQ(d.SubstituicaoTributariaISSQN, dec("4")) << c.marca;
        ASSERT_EQ(d.TodasAliquotas.Count(), 1) << c.marca;
        EXPECT_EQ(d.TodasAliquotas[0]->Total, dec("100")) << c.marca;
        EXPECT_EQ(imp.leiturasPedidas, c.m == Marca::marBematech ? std::vector<int>{12} : std::vector<int>{})
            << c.marca;
        if (c.m != Marca::marEpson)
            EXPECT_EQ(d.ValorGrandeTotal, dec("1234.56")) << c.marca;
        else
            EXPECT_EQ(imp.pedidos, campos({"17|12", "99|30&12"}));

        // A reduction never made: empty three times, or on a Bematech a reading without it.
        Impressora nunca(c.m);
        nunca.z.LerRegistro = imp.z.LerRegistro;
        nunca.z.LeituraMemoriaFiscal = imp.z.LeituraMemoriaFiscal;
        if (c.m == Marca::marBematech) {
            nunca.ler("11");
            EXPECT_EQ(nunca.dados.CRZ, -1);
        } else {
            EXPECT_EQ(mensagem([&] { nunca.ler("11"); }), "Erro ao obter Dados da Redução Z: 11") << c.marca;
        }
    }
}

} // namespace
