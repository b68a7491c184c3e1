// The event batch: every event type the system sends, signed with the test certificate and judged
// by the official schemas and by xmlsec1; the writer's rules (Id, author, zone, EPEC recipient,
// condition of use, alerts); the file names; and the events read from an INI text.
#include "EventosTeste.h"
#include "XmlNFeTeste.h"

#include <vovAuxiliar.h>
#include <vovEnvEventoNFe.h>

#include <QTemporaryDir>

#include <functional>

using namespace eventosteste;
using Xml = testsupport::XmlNFe;

namespace {

plat::Decimal D(const char* t) { return plat::Decimal::deTexto(QString::fromLatin1(t)); }

// Each test runs with the global zone mode on tzVOV, so the offset written in dhEvento depends on
// the event's organ and not on the machine. TearDown puts the system mode back, since the setting
// outlives the test.
class EnvEvento : public ::testing::Test {
protected:
    void SetUp() override { TimeZoneConfGlobal().SetModoDeteccao(tzVOV); }
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
};

// One event of a batch with what every type needs.
TInfEvento& NovoEvento(TEventoNFe& lote, TvovTpEvento tipo, const QString& chave = Chave())
{
    lote.Versao = QStringLiteral("1.00");
    // Every call overwrites the batch number, so a test that needs another one has to set it after
    // calling this function.
    lote.idLote = 1;
    // The event is added to those already in the batch, and the returned reference points into the
    // batch: it can be changed between two GerarXML calls, but must not be used after the batch is
    // gone.
    TInfEvento& ev = lote.Evento.New()->InfEvento;
    ev.tpAmb = taHomologacao;
    ev.CNPJ = QStringLiteral("11.222.333/0001-81");
    ev.chNFe = chave;
    ev.dhEvento = QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5));
    ev.tpEvento = tipo;
    ev.nSeqEvento = 1;
    return ev;
}

// One row per event type. The type alone does not settle the layout, so the row also gives the
// model that goes into the key: the same EPEC appears under 55 and under 65 with different
// schemas.
struct CasoTipo {
    const char* nome;
    TvovTpEvento tipo;
    int modelo;
    // Runs after NovoEvento, so it can read what that function set, such as chNFe, and override
    // it.
    std::function<void(TInfEvento&)> preencher;
    const char* schemaLote;
    // Checked against the detEvento element alone, while schemaLote judges the whole signed batch.
    const char* schemaDetalhe;
};

// Inside the batch, detEvento inherits its namespace from an outer element. Cut out on its own it
// would have none and its schema would refuse it, so the declaration is written into the tag.
QString DetalheComNamespace(const QString& lote)
{
    const qsizetype i = lote.indexOf(QLatin1String("<detEvento"));
    // 12 is the length of "</detEvento>", so that the closing tag is included.
    const qsizetype f = lote.indexOf(QLatin1String("</detEvento>")) + 12;
    QString d = lote.mid(i, f - i);
    // Position 10 is just after "<detEvento", which puts the new attribute ahead of those already
    // there.
    d.insert(10, QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    return d;
}

}  // namespace

// Takes each type through the whole path: write, sign, validate the batch, validate the detail,
// verify the signature. The signed text is what gets validated, since the signature is part of the
// batch as it is sent.
TEST_F(EnvEvento, CadaTipoAssinadoValeNosSchemasOficiais)
{
    EXIGIR_SCHEMAS_EVENTOS();
    // Shared by both EPEC rows. It sets organ 91; the row for model 65 calls it first and then
    // changes the organ to 35, an order that matters because the later call wins.
    const auto epec = [](TInfEvento& ev) {
        ev.SetcOrgao(91);
        TDetEvento& d = ev.detEvento;
        d.cOrgaoAutor = 35;
        d.tpAutor = taEmpresaEmitente;
        d.verAplic = QStringLiteral("Kestrunova 1.0");
        d.dhEmi = QDateTime(QDate(2024, 5, 10), QTime(14, 0));
        d.tpNF = tnSaida;
        d.IE = QStringLiteral("110042490114");
        d.dest.UF = QStringLiteral("SP");
        d.dest.CNPJCPF = QStringLiteral("529.982.247-25");
        d.vNF = D("150.75");
        d.vICMS = D("27.14");
        d.vST = D("0");
    };
    const CasoTipo casos[] = {
        {"CC-e", teCCe, 55,
         [](TInfEvento& ev) {
             ev.detEvento.xCorrecao = QStringLiteral("Endereco do destinatario corrigido para Rua das Flores, 10");
             // Setting an empty text is what selects the standard condition of use. Without this
             // call the element would be written empty and GerarXML would return false.
             ev.detEvento.SetxCondUso(QString());
         },
         "envCCe_v1.00.xsd", "e110110_v1.00.xsd"},
        {"cancelamento", teCancelamento, 55,
         [](TInfEvento& ev) {
             ev.detEvento.nProt = QStringLiteral("135240000012345");
             ev.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
         },
         "envEventoCancNFe_v1.00.xsd", "e110111_v1.00.xsd"},
        {"confirmacao", teManifDestConfirmacao, 55, [](TInfEvento& ev) { ev.SetcOrgao(91); }, "envConfRecebto_v1.00.xsd",
         "e210200_v1.00.xsd"},
        {"ciencia", teManifDestCiencia, 55, [](TInfEvento& ev) { ev.SetcOrgao(91); }, "envConfRecebto_v1.00.xsd",
         "e210210_v1.00.xsd"},
        {"desconhecimento", teManifDestDesconhecimento, 55, [](TInfEvento& ev) { ev.SetcOrgao(91); },
         "envConfRecebto_v1.00.xsd", "e210220_v1.00.xsd"},
        {"nao realizada", teManifDestOperNaoRealizada, 55,
         [](TInfEvento& ev) {
             ev.SetcOrgao(91);
             ev.detEvento.xJust = QStringLiteral("Mercadoria devolvida na portaria");
         },
         "envConfRecebto_v1.00.xsd", "e210240_v1.00.xsd"},
        {"EPEC 55", teEPECNFe, 55, epec, "envEPEC_v1.00.xsd", "e110140_v1.00.xsd"},
        {"EPEC 65", teEPECNFe, 65,
         [&](TInfEvento& ev) {
             epec(ev);
             ev.SetcOrgao(35);
         },
         "envEvento_v1.00.xsd", "e110140NFCe_v1.00.xsd"},
        {"prorrogacao", tePedProrrog1, 55,
         [](TInfEvento& ev) {
             ev.detEvento.nProt = QStringLiteral("135240000012345");
             // The request lists two items of the note, numbered from 1, so the repeated group is
             // validated and not just a single occurrence.
             for (int i = 1; i <= 2; ++i) {
                 TitemPedidoCollectionItem& it = *ev.detEvento.itemPedido().New();
                 it.numItem = i;
                 it.qtdeItem = D("2.5");
             }
         },
         "envEvento_v1.00.xsd", "envPProrrogNFe_v1.0.xsd"},
        {"cancelamento da prorrogacao", teCanPedProrrog1, 55,
         [](TInfEvento& ev) {
             // Points at the request being cancelled through that event's own Id: "ID", type
             // 111500, the same key and sequence 01.
             ev.detEvento.idPedidoCancelado = QStringLiteral("ID111500") + ev.chNFe + QStringLiteral("01");
             ev.detEvento.nProt = QStringLiteral("135240000012345");
         },
         "envEvento_v1.00.xsd", "envCancelPProrrogNFe_v1.0.xsd"},
        {"cancelamento por substituicao", teCancSubst, 65,
         [](TInfEvento& ev) {
             TDetEvento& d = ev.detEvento;
             d.cOrgaoAutor = 35;
             d.verAplic = QStringLiteral("Kestrunova 1.0");
             d.nProt = QStringLiteral("135240000012345");
             d.xJust = QStringLiteral("Nota emitida em duplicidade no caixa");
             d.chNFeRef = Chave(35, 65, 1, QStringLiteral("11222333000181"), 124);
         },
         "envEventoCancSubst_v1.00.xsd", "e110112_v1.00.xsd"},
    };
    for (const CasoTipo& c : casos) {
        SCOPED_TRACE(c.nome);
        TEventoNFe lote;
        TInfEvento& ev = NovoEvento(lote, c.tipo, Chave(35, c.modelo));
        c.preencher(ev);
        EXPECT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        const QString assinado = AssinarEventos(lote.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(ValidarSchema(assinado, QString::fromLatin1(c.schemaLote)), QString()) << assinado.toStdString();
        EXPECT_EQ(ValidarSchema(DetalheComNamespace(assinado), QString::fromLatin1(c.schemaDetalhe)), QString());
        // An independent tool checks the signature; exit code 0 means that it verified.
        const Saida v = VerificarXmlsec(assinado);
        EXPECT_EQ(v.rc, 0) << v.err.toStdString();
    }
}

// The sequence number takes at least two digits and is never cut: 1 gives 01, 12 stays 12, and 100
// is written with three digits, making that Id one character longer.
TEST_F(EnvEvento, IdDoEvento)
{
    const QString chave = Chave();
    struct {
        int seq;
        QString id;
    } casos[] = {{1, QStringLiteral("ID110111") + chave + QStringLiteral("01")},
                 {12, QStringLiteral("ID110111") + chave + QStringLiteral("12")},
                 {100, QStringLiteral("ID110111") + chave + QStringLiteral("100")}};
    for (const auto& c : casos) {
        TEventoNFe lote;
        NovoEvento(lote, teCancelamento).nSeqEvento = c.seq;
        lote.GerarXML();
        // GerarXML also stores the Id in the event object, so it can be read there after writing
        // and must agree with the XML.
        EXPECT_EQ(lote.Evento.Items(0)->InfEvento.id, c.id);
        EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<infEvento Id=\"") + c.id + QLatin1Char('"')));
    }
    // 2 for "ID", 6 for the type, 44 for the key and 2 for the sequence.
    EXPECT_EQ(casos[0].id.size(), 54);
}

// Each faulty row begins with a valid event and spoils one field, so the expected alert can be
// traced to that field. Alerts do not stop the writer: it returns false, yet the batch is complete
// up to its closing tag.
TEST_F(EnvEvento, AlertasComSeusTextos)
{
    struct Caso {
        const char* nome;
        TvovTpEvento tipo;
        std::function<void(TInfEvento&)> estragar;
        const char* alerta;  // from "ID:" on
    };
    const auto epec55 = [](TInfEvento& ev) {
        TDetEvento& d = ev.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("1.0");
        d.dhEmi = ev.dhEvento;
        d.IE = QStringLiteral("110042490114");
        d.dest.UF = QStringLiteral("SP");
        d.dest.CNPJCPF = QStringLiteral("52998224725");
    };
    const auto cancelamento = [](TInfEvento& ev) {
        ev.detEvento.nProt = QStringLiteral("135240000012345");
        ev.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
    };
    // In HP07 the key is cut to 40 characters, which makes the Id too short. The length of the
    // document picks the alert: 14 digits lead to the CNPJ one and 11 to the CPF one. Both
    // documents fail on their check digits: 11222333000181 is valid and ...182 is not, and
    // 123456789 calls for 09, not 00.
    const Caso casos[] = {
        {"sem defeito", teCancelamento, cancelamento, nullptr},
        {"HP07", teCancelamento, [&](TInfEvento& ev) { cancelamento(ev); ev.chNFe = ev.chNFe.left(40); },
         "ID:HP07/ID() - ID de Evento inválido."},
        {"HP10", teCancelamento, [&](TInfEvento& ev) { cancelamento(ev); ev.CNPJ = QStringLiteral("11222333000182"); },
         "ID:HP10/CNPJ(CNPJ(MF)) - Conteúdo inválido."},
        {"HP11", teCancelamento, [&](TInfEvento& ev) { cancelamento(ev); ev.CNPJ = QStringLiteral("123.456.789-00"); },
         "ID:HP11/CPF(CPF) - Conteúdo inválido."},
        {"sem dhEvento", teCancelamento, [&](TInfEvento& ev) { cancelamento(ev); ev.dhEvento = QDateTime(); },
         "ID:HP13/dhEvento() - Nenhum valor informado."},
        {"HP12", teCancelamento,
         [&](TInfEvento& ev) {
             cancelamento(ev);
             // Changes only the check digit: 9 becomes 0 and any other digit goes up by one, for
             // instance 4 to 5. The key keeps its 44 digits, so its length is not what is wrong.
             ev.chNFe[43] = QLatin1Char(ev.chNFe.at(43) == QLatin1Char('9') ? '0' : char(ev.chNFe.at(43).toLatin1() + 1));
         },
         "ID:HP12/chNFe() - Chave de NFe inválida."},
        {"HP31", teCancSubst,
         [](TInfEvento& ev) {
             ev.detEvento.cOrgaoAutor = 35;
             ev.detEvento.verAplic = QStringLiteral("1.0");
             ev.detEvento.nProt = QStringLiteral("135240000012345");
             ev.detEvento.xJust = QStringLiteral("Nota emitida em duplicidade");
             // The right length but a wrong check digit: the modulo 11 sum over the first 43 ones
             // is 229, which leaves 9 and so calls for a 2 at the end.
             ev.detEvento.chNFeRef = QString(44, QLatin1Char('1'));
         },
         "ID:HP31/chNFeRef() - Chave de NFe Refenciada inválida."},
        {"P28", teEPECNFe, [&](TInfEvento& ev) { epec55(ev); ev.detEvento.dest.CNPJCPF = QStringLiteral("11222333000182"); },
         "ID:P28/CNPJ(CNPJ(MF)) - Conteúdo inválido."},
        {"P29", teEPECNFe, [&](TInfEvento& ev) { epec55(ev); ev.detEvento.dest.CNPJCPF = QStringLiteral("12345678900"); },
         "ID:P29/CPF(CPF) - Conteúdo inválido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TEventoNFe lote;
        c.estragar(NovoEvento(lote, c.tipo));
        const bool ok = lote.GerarXML();
        const QStringList& alertas = lote.Gerador.ListaDeAlertas;
        // A null alert marks the sound row, which proves that the base event raises nothing by
        // itself; without it the other rows would prove little.
        if (!c.alerta) {
            EXPECT_TRUE(ok) << alertas.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_FALSE(ok);
        QStringList finais;
        for (const QString& a : alertas)
            finais << a.mid(a.indexOf(QLatin1String("ID:")));
        // Looks for the expected alert among all those raised, so extra ones are accepted. The
        // table's texts are UTF-8 with accents, hence fromUtf8 and not fromLatin1 as elsewhere.
        EXPECT_TRUE(finais.contains(QString::fromUtf8(c.alerta))) << finais.join(QLatin1Char('\n')).toStdString();
        // The batch is written all the same.
        EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.endsWith(QLatin1String("</envEvento>")));
    }
}

// With no author given, the writer takes it from the key. Series 910 to 969 yield a CPF, and the
// rows at 909 and 970 pin both edges of that range. The manifestation events tried here keep the
// CNPJ element even inside the range, with the 14 digits as they stand in the key.
TEST_F(EnvEvento, AutorDasSeriesDePessoas)
{
    // A key of a person's note carries the CPF with three zeros in front in its CNPJ field.
    struct {
        int serie;
        TvovTpEvento tipo;
        const char* elemento;
        const char* valor;
    } casos[] = {
        {909, teCancelamento, "CNPJ", "00052998224725"}, {910, teCancelamento, "CPF", "52998224725"},
        {969, teCancelamento, "CPF", "52998224725"},     {970, teCancelamento, "CNPJ", "00052998224725"},
        {920, teCancelamento, "CPF", "52998224725"},     {920, teManifDestCiencia, "CNPJ", "00052998224725"},
        {910, teManifDestConfirmacao, "CNPJ", "00052998224725"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.serie);
        TEventoNFe lote;
        TInfEvento& ev = NovoEvento(lote, c.tipo, Chave(35, 55, c.serie, QStringLiteral("52998224725")));
        // NovoEvento filled in a company's CNPJ; it has to be emptied, or the key would not be
        // consulted.
        ev.CNPJ.clear();
        lote.GerarXML();
        const Xml x(lote.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido());
        EXPECT_EQ(x.texto(QStringLiteral("//n:infEvento/n:%1").arg(QString::fromLatin1(c.elemento))), QString::fromLatin1(c.valor));
        // Exactly one of the two elements may be present; the check above would not notice a
        // second one.
        EXPECT_EQ(x.texto(QStringLiteral("count(//n:infEvento/n:CPF | //n:infEvento/n:CNPJ)")), QStringLiteral("1"));
    }
}

// The clock reading stays at 14:30:05 and only the offset changes. A state organ decides it ahead
// of the key: organ 13 gives -04:00 although the key is from 35. The national organs 90 and 91
// give -03:00 even with a key from 13. With organ 0 the state in the key is used for both the
// offset and cOrgao, so 51 gives -04:00.
TEST_F(EnvEvento, FusoDoOrgaoNoDhEvento)
{
    struct {
        int cOrgao;
        int ufChave;
        const char* esperado;
    } casos[] = {{35, 35, "2024-05-10T14:30:05-03:00"}, {90, 13, "2024-05-10T14:30:05-03:00"},
                 {91, 13, "2024-05-10T14:30:05-03:00"}, {13, 35, "2024-05-10T14:30:05-04:00"},
                 {0, 51, "2024-05-10T14:30:05-04:00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cOrgao);
        TEventoNFe lote;
        NovoEvento(lote, teManifDestCiencia, Chave(c.ufChave)).SetcOrgao(c.cOrgao);
        lote.GerarXML();
        const Xml x(lote.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(x.texto(QStringLiteral("//n:dhEvento")), QString::fromLatin1(c.esperado));
        EXPECT_EQ(x.texto(QStringLiteral("//n:cOrgao")), QString::number(c.cOrgao ? c.cOrgao : c.ufChave));
    }
}

// The model in the key decides where the values go. For 55, dest is written even without a UF and
// holds vNF, vICMS and vST. For 65, dest appears only when a UF is given, and vNF and vICMS come
// after it, directly in detEvento, with no vST.
TEST_F(EnvEvento, DestinatarioDoEPECPorModelo)
{
    struct {
        int modelo;
        const char* uf;
        const char* filhosDetalhe;
        const char* filhosDest;
    } casos[] = {
        {55, "SP", "descEvento cOrgaoAutor tpAutor verAplic dhEmi tpNF IE dest", "UF CPF vNF vICMS vST"},
        {55, "", "descEvento cOrgaoAutor tpAutor verAplic dhEmi tpNF IE dest", "UF CPF vNF vICMS vST"},
        {65, "SP", "descEvento cOrgaoAutor tpAutor verAplic dhEmi tpNF IE dest vNF vICMS", "UF CPF"},
        {65, "", "descEvento cOrgaoAutor tpAutor verAplic dhEmi tpNF IE vNF vICMS", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.modelo) + c.uf);
        TEventoNFe lote;
        TInfEvento& ev = NovoEvento(lote, teEPECNFe, Chave(35, c.modelo));
        ev.detEvento.dest.UF = QString::fromLatin1(c.uf);
        ev.detEvento.dest.CNPJCPF = QStringLiteral("52998224725");
        ev.detEvento.vNF = D("10.5");
        lote.GerarXML();
        const Xml x(lote.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(x.filhos(QStringLiteral("//n:detEvento")), QString::fromLatin1(c.filhosDetalhe));
        EXPECT_EQ(x.filhos(QStringLiteral("//n:detEvento/n:dest")), QString::fromLatin1(c.filhosDest));
        // The path finds vNF at either level, and 10.5 must come out with two decimals.
        EXPECT_EQ(x.texto(QStringLiteral("//n:vNF")), QStringLiteral("10.50"));
    }
    // Abroad: the foreign id instead of a document.
    TEventoNFe lote;
    TInfEvento& ev = NovoEvento(lote, teEPECNFe);
    // UF "EX" takes precedence over the CPF, which is filled in on purpose and must not appear
    // among the children.
    ev.detEvento.dest.UF = QStringLiteral("EX");
    ev.detEvento.dest.CNPJCPF = QStringLiteral("52998224725");
    ev.detEvento.dest.idEstrangeiro = QStringLiteral("AR-30123");
    ev.detEvento.dest.IE = QStringLiteral("ISENTO");
    lote.GerarXML();
    EXPECT_EQ(Xml(lote.Gerador.ArquivoFormatoXML).filhos(QStringLiteral("//n:dest")), QStringLiteral("UF idEstrangeiro IE vNF vICMS vST"));
}

TEST_F(EnvEvento, CondicaoDeUsoDaCartaDeCorrecao)
{
    // Pins the length of the standard text, so that an accidental edit of the constant is noticed
    // even though the comparisons below use the same constant on both sides.
    ASSERT_EQ(kCondicaoUsoCCe.size(), 525);
    TEventoNFe lote;
    TInfEvento& ev = NovoEvento(lote, teCCe);
    ev.detEvento.xCorrecao = QStringLiteral("Endereco do destinatario corrigido");
    // The condition is not filled in by default: a letter on which SetxCondUso was never called is
    // written with an empty element and an alert.
    EXPECT_FALSE(lote.GerarXML());
    EXPECT_TRUE(lote.Gerador.ArquivoFormatoXML.contains(QLatin1String("<xCondUso/>")));
    EXPECT_TRUE(lote.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).contains(QLatin1String("ID:HP20a/xCondUso() - Nenhum valor informado.")));

    ev.detEvento.SetxCondUso(QString());
    EXPECT_EQ(ev.detEvento.xCondUso(), kCondicaoUsoCCe);
    TEventoNFe outro;
    outro.Versao = lote.Versao;
    // Assigning the list must carry the condition text along with each event. Versao belongs to
    // the batch and not to the list, so it is copied separately.
    outro.Evento = lote.Evento;
    EXPECT_EQ(outro.Evento.Items(0)->InfEvento.detEvento.xCondUso(), kCondicaoUsoCCe);
    EXPECT_TRUE(outro.GerarXML()) << outro.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Xml(outro.Gerador.ArquivoFormatoXML).texto(QStringLiteral("//n:xCondUso")), kCondicaoUsoCCe);
}

// The key has 44 digits in groups of four, hence 11 groups and 10 dots, 54 characters in all. The
// writer uses the bare digits for the Id and for the author it takes from the key, but writes
// chNFe as given, which is too long and makes GerarXML return false.
TEST_F(EnvEvento, ChaveComPontos)
{
    const QString chave = Chave();
    QString comPontos;
    for (qsizetype i = 0; i < chave.size(); i += 4)
        comPontos += (i ? QStringLiteral(".") : QString()) + chave.mid(i, 4);
    TEventoNFe lote;
    TInfEvento& ev = NovoEvento(lote, teCancelamento, comPontos);
    ev.CNPJ.clear();
    ev.detEvento.nProt = QStringLiteral("135240000012345");
    ev.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
    EXPECT_FALSE(lote.GerarXML());
    EXPECT_EQ(ev.id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    const Xml x(lote.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(x.texto(QStringLiteral("//n:chNFe")), comPontos);
    EXPECT_EQ(x.texto(QStringLiteral("//n:infEvento/n:CNPJ")), QStringLiteral("11222333000181"));
    EXPECT_TRUE(lote.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).contains(QStringLiteral("ID:HP12/chNFe(Chave do DFe) - Tamanho maior que o máximo permitido")))
        << lote.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EnvEvento, NomesDeArquivo)
{
    TEventoNFe lote;
    lote.idLote = 42;
    const QString chave = Chave();
    NovoEvento(lote, teCCe, chave);
    // Set again because NovoEvento changed it to 1.
    lote.idLote = 42;
    struct {
        TvovTpEvento tipo;
        QString nome;
    } casos[] = {
        {teCCe, QStringLiteral("42-cce.xml")},
        {teCancelamento, QStringLiteral("42-can-eve.xml")},
        {teCancSubst, QStringLiteral("42-can-eve.xml")},
        {teManifDestConfirmacao, QStringLiteral("42-man-des.xml")},
        {teManifDestCiencia, QStringLiteral("42-man-des.xml")},
        {teManifDestDesconhecimento, QStringLiteral("42-man-des.xml")},
        {teManifDestOperNaoRealizada, QStringLiteral("42-man-des.xml")},
        {teEPECNFe, chave + QStringLiteral("-ped-epec.xml")},
        {tePedProrrog1, chave + QStringLiteral("-ped-prorr.xml")},
        {tePedProrrog2, chave + QStringLiteral("-ped-prorr.xml")},
        {teCanPedProrrog1, chave + QStringLiteral("-can-prorr.xml")},
        {teCanPedProrrog2, chave + QStringLiteral("-can-prorr.xml")},
    };
    // The type passed in chooses the name, not the type of the event in the batch, which stays
    // teCCe throughout. Correction, cancellation and manifestation files are named after the batch
    // number; EPEC and extension files after the event's key.
    for (const auto& c : casos)
        EXPECT_EQ(lote.ObterNomeArquivo(c.tipo), c.nome) << TpEventoToStr(c.tipo).toStdString();
    // Types with no file name of their own must raise EventoException instead of returning an
    // empty or generic name.
    for (TvovTpEvento t : {teEPEC, teEncerramento, teNaoMapeado}) {
        try {
            lote.ObterNomeArquivo(t);
            ADD_FAILURE() << "sem exceção";
        } catch (const EventoException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Obter nome do arquivo de Evento não Implementado!"));
        }
    }
}

TEST_F(EnvEvento, LerFromIni)
{
    const QString chave = Chave();
    // The single arg call fills both %1 places. EVENTO003 is complete enough to be read, so its
    // absence from the result shows that the sections are taken in sequence and not searched for.
    const QString ini = QStringLiteral(
                            "[EVENTO]\nidLote=7\n"
                            "[EVENTO001]\nchNFe=%1\ncOrgao=35\nCNPJ=11222333000181\ndhEvento=10-05-2024 14:30:05\n"
                            "tpEvento=110111\nnProt=135240000012345\nxJust=Pedido cancelado\n"
                            "[EVENTO003]\nchNFe=%1\ntpEvento=110111\n")
                            .arg(chave);
    TEventoNFe lote;
    // An event is put in beforehand to show that reading replaces the list: the count after it is
    // 1, not 2.
    NovoEvento(lote, teCCe);
    ASSERT_TRUE(lote.LerFromIni(ini));
    EXPECT_EQ(lote.idLote, 7);
    ASSERT_EQ(lote.Evento.Count(), 1);  // EVENTO002 is missing: the reading stops there
    const TInfEvento& ev = lote.Evento.Items(0)->InfEvento;
    EXPECT_EQ(ev.tpEvento, teCancelamento);
    EXPECT_EQ(ev.cOrgao(), 35);
    EXPECT_EQ(ev.dhEvento, QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5)));
    // The text gives no sequence, event version, application version or condition of use, so these
    // checks pin the defaults. The standard condition is filled in even though this event is a
    // cancellation.
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.versaoEvento, QStringLiteral("1.00"));
    EXPECT_EQ(ev.detEvento.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(ev.detEvento.verAplic, QStringLiteral("1.0"));
    EXPECT_EQ(ev.detEvento.xCondUso(), kCondicaoUsoCCe);

    // The CCe argument makes every event a correction letter; the batch falls back to [CCE].
    const QString cce = QStringLiteral("[CCE]\nidLote=9\n[EVENTO001]\nchNFe=%1\ntpEvento=110111\ndhEvento=0\n"
                                       "xCorrecao=Novo endereco\n")
                            .arg(chave);
    ASSERT_TRUE(lote.LerFromIni(cce, true));
    EXPECT_EQ(lote.idLote, 9);
    EXPECT_EQ(lote.Evento.Items(0)->InfEvento.tpEvento, teCCe);
    EXPECT_FALSE(lote.Evento.Items(0)->InfEvento.dhEvento.isValid());

    // One line with escaped line breaks, and an EPEC with its recipient and values.
    const QString linha = QStringLiteral("[EVENTO001]\\x0AchNFe=%1\\x0AtpEvento=110140\\x0AvNF=150,75\\x0AvICMS=27.14\\x0A"
                                         "vST=1.000,00\\x0A[DEST]\\x0ADestUF=SP\\x0ADestCNPJCPF=52998224725\\x0A")
                              .arg(chave);
    ASSERT_TRUE(lote.LerFromIni(linha));
    // Neither section with a batch number is present, and the 9 from the previous reading must not
    // remain.
    EXPECT_EQ(lote.idLote, 0);
    const TInfEvento& epec = lote.Evento.Items(0)->InfEvento;
    EXPECT_EQ(epec.tpEvento, teEPECNFe);
    // A comma or a point is accepted as the decimal mark, but "1.000,00", which has both, is read
    // as zero. Author type and note direction are not in the text and take their defaults.
    EXPECT_EQ(epec.detEvento.vNF, D("150.75"));
    EXPECT_EQ(epec.detEvento.vICMS, D("27.14"));
    EXPECT_EQ(epec.detEvento.vST, D("0"));
    EXPECT_EQ(epec.detEvento.tpAutor, taEmpresaEmitente);
    EXPECT_EQ(epec.detEvento.tpNF, tnSaida);
    EXPECT_EQ(epec.detEvento.dest.UF, QStringLiteral("SP"));
    EXPECT_EQ(epec.detEvento.dest.CNPJCPF, QStringLiteral("52998224725"));

    // The loader's two messages, and a date it cannot read.
    const auto mensagem = [&](const QString& texto) {
        try {
            lote.LerFromIni(texto);
        } catch (const plat::Erro& e) {
            return e.mensagem();
        }
        return QStringLiteral("sem exceção");
    };
    EXPECT_EQ(mensagem(QStringLiteral("<xml>nada</xml>")), QStringLiteral("String INI informada não é válida."));
    EXPECT_EQ(mensagem(QString()), QStringLiteral("String INI informada não é válida."));
    QTemporaryDir dir;
    // The path is only composed here and no file exists yet, so the loader must report it as
    // missing and not as invalid INI text. The same path is created further down for the
    // successful reading.
    const QString ausente = dir.filePath(QStringLiteral("eventos.ini"));
    EXPECT_EQ(mensagem(ausente), QStringLiteral("Arquivo: %1 não encontrado.").arg(ausente));
    // Only the fact that an error is raised is pinned for an unreadable date, not its wording.
    // Unlike dhEvento=0, it is not taken as an absent date.
    EXPECT_NE(mensagem(QStringLiteral("[EVENTO001]\nchNFe=1\ndhEvento=ontem\n")), QStringLiteral("sem exceção"));

    // And a file.
    QFile f(ausente);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    // Closing flushes the buffered text to disk; the loader opens the path for itself and could
    // otherwise find the file empty.
    f.close();
    ASSERT_TRUE(lote.LerFromIni(ausente));
    EXPECT_EQ(lote.Evento.Count(), 1);
}
