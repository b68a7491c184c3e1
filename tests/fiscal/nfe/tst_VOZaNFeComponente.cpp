// The component's own operations against the fake authority: the two-way printout link, the batch
// send with its limits and its printing of what the authority confirmed, the event send with its
// limits and the notes it takes its data from, the cancellation with its protocol queried first and
// its errors, the situation query, the voiding, the contingency key, the schema of a text, the status
// changes, the event printouts and the events' e-mail with their PDF.
#include "DANFEFalso.h"
#include "ServicosTeste.h"
#include "XmlNFeTeste.h"

#include <VOZaDFeUtil.h>
#include <vovEnvEventoNFe.h>

#include <QDirIterator>

using namespace testsupport;

namespace {

const QString kJustificativa = QStringLiteral("Venda cancelada a pedido do cliente");

QString Chave(int numero, int uf = 43)
{
    return GerarChaveAcesso(uf, QStringLiteral("11222333000181"), 1, 55, 12345678, 1, numero,
                            QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
}

class MailFalso : public TVOZaMailBase {
public:
    QStringList chamadas;
    void Clear() override { chamadas << QStringLiteral("Clear"); }
    void AddAddress(const QString& e) override { chamadas << QStringLiteral("Para:") + e; }
    void SetSubject(const QString& a) override { chamadas << QStringLiteral("Assunto:") + a; }
    void SetBody(const QStringList&) override {}
    void SetAltBody(const QString&) override {}
    void ClearAttachments() override {}
    void AddAttachment(const QByteArray&, const QString& n) override { chamadas << QStringLiteral("Anexo:") + n; }
    void AddAttachmentFile(const QString& a) override { chamadas << QStringLiteral("Arquivo:") + a; }
    void AddCC(const QString& e) override { chamadas << QStringLiteral("CC:") + e; }
    void AddReplyTo(const QString& e) override { chamadas << QStringLiteral("Resp:") + e; }
    void Send() override { chamadas << QStringLiteral("Enviar"); }
};

class Componente : public ServicosNFe {
protected:
    void SetUp() override
    {
        ServicosNFe::SetUp();
        if (IsSkipped())
            return;
        Configurar(moNFe, QStringLiteral("RS"));
    }
    NotaFiscal& NotaPreenchida(int nNF = 1234)
    {
        NotaFiscal& n = *nfe->NotasFiscais().Add();
        Preencher(n.NFe());
        n.NFe().Ide.nNF = nNF;
        n.NFe().Ide.cNF = 10000000 + nNF;
        return n;
    }
    TInfEvento& Evento(TvovTpEvento tipo, const QString& chave, int seq = 1)
    {
        TInfEvento& ev = nfe->EventoNFe().Evento.Add()->InfEvento;
        ev.CNPJ = QStringLiteral("11222333000181");
        ev.chNFe = chave;
        ev.dhEvento = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 0));
        ev.tpEvento = tipo;
        ev.nSeqEvento = seq;
        ev.versaoEvento = QStringLiteral("1.00");
        if (tipo == teCancelamento)
            ev.detEvento.xJust = kJustificativa;
        else if (tipo == teCCe)
            ev.detEvento.xCorrecao = QStringLiteral("Correcao numero %1 do endereco de entrega").arg(seq);
        return ev;
    }
    QString Campo(const QString& xml, const char* elemento)
    {
        return XmlNFe(xml).texto(QStringLiteral("//*[local-name()='%1']").arg(QLatin1String(elemento)));
    }
};

}  // namespace

// Whichever side goes first, the other is left unlinked; relinking moves a printout from one
// component to the other, so none keeps a printout that answers to someone else.
TEST(LigacaoDANFE, DestruidaDeQualquerLado)
{
    {
        TVOZaNFe nfe;
        auto danfe = std::make_unique<DANFEFalso>();
        nfe.SetDANFE(danfe.get());
        EXPECT_EQ(nfe.DANFE(), danfe.get());
        EXPECT_EQ(danfe->VOZaNFeLigado(), &nfe);
        danfe.reset();
        EXPECT_EQ(nfe.DANFE(), nullptr);
    }
    {
        DANFEFalso danfe;
        {
            TVOZaNFe nfe;
            nfe.SetDANFE(&danfe);
        }
        EXPECT_EQ(danfe.VOZaNFeLigado(), nullptr);
    }
    {
        DANFEFalso a;
        DANFEFalso b;
        TVOZaNFe um;
        TVOZaNFe outro;
        um.SetDANFE(&a);
        um.SetDANFE(&b);
        EXPECT_EQ(a.VOZaNFeLigado(), nullptr);
        EXPECT_EQ(b.VOZaNFeLigado(), &um);
        outro.SetDANFE(&b);
        EXPECT_EQ(um.DANFE(), nullptr);
        EXPECT_EQ(outro.DANFE(), &b);
        EXPECT_EQ(b.VOZaNFeLigado(), &outro);
        outro.SetDANFE(nullptr);
        EXPECT_EQ(b.VOZaNFeLigado(), nullptr);
    }
}

// One NFC-e sent as the program sends it (batch "1", synchronous, not zipped): signed, checked,
// authorised, and printed only when asked and confirmed.
TEST_F(Componente, EnviarUmaNFCe)
{
    Configurar(moNFCe, QStringLiteral("RS"));
    DANFEFalso danfe;
    nfe->SetDANFE(&danfe);
    NotaFiscal& nota = NotaPreenchida();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false)) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::Autorizacao).first();
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<idLote>1</idLote><indSinc>1</indSinc>")));
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<mod>65</mod>")));
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<qrCode>")));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_TRUE(danfe.chamadas.isEmpty());
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 0);

    nfe->NotasFiscais().Clear();
    NotaFiscal& segunda = NotaPreenchida(1235);
    ASSERT_TRUE(nfe->Enviar(QStringLiteral("2"), true, true, false));
    EXPECT_TRUE(segunda.Confirmada());
    EXPECT_EQ(danfe.impressas, QStringList{segunda.NumID()});

    // A rejected note is not printed.
    Cenario rejeitada;
    rejeitada.cStatProt = {539};
    autoridade.roteirizar(S::Autorizacao, rejeitada);
    nfe->NotasFiscais().Clear();
    NotaPreenchida(1236);
    EXPECT_NE(Mensagem([&] { nfe->Enviar(3, true, true, false); }), QStringLiteral("(nada)"));
    EXPECT_EQ(danfe.impressas.size(), 1);
}

// 50 notes go in one batch (asynchronous: a synchronous answer carries one protocol); none, or 51,
// are refused before anything is signed or sent.
TEST_F(Componente, LimitesDoLote)
{
    EXPECT_EQ(Mensagem([&] { nfe->Enviar(1, false, true, false); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("ERRO: ERRO: Nenhuma NF-e adicionada ao Lote"));
    for (int i = 0; i < 51; ++i)
        NotaPreenchida(2000 + i);
    EXPECT_EQ(Mensagem([&] { nfe->Enviar(1, false, true, false); }),
              QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    EXPECT_FALSE(nfe->NotasFiscais()[0].TemXMLAssinado());
    EXPECT_TRUE(autoridade.pedidos().isEmpty());

    nfe->NotasFiscais().Delete(50);
    ASSERT_TRUE(nfe->Enviar(QStringLiteral("9"), false, false, false));
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).first().dados.count(QStringLiteral("<infNFe ")), 50);
    for (qsizetype i = 0; i < nfe->NotasFiscais().Count(); ++i)
        EXPECT_TRUE(nfe->NotasFiscais()[i].Confirmada()) << i;
}

// 20 events go in one batch, 21 are refused before anything is sent; so is an empty batch. Each
// event takes the configured environment and a sequence number of at least 1.
TEST_F(Componente, LimitesDoLoteDeEventos)
{
    EXPECT_EQ(Mensagem([&] { nfe->EnviarEvento(1); }), QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    const QString chave = Chave(123);
    for (int i = 1; i <= 21; ++i)
        Evento(teCCe, chave, i);
    EXPECT_EQ(Mensagem([&] { nfe->EnviarEvento(1); }),
              QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());

    nfe->EventoNFe().Evento.Delete(20);
    nfe->EventoNFe().Evento[0].InfEvento.nSeqEvento = 0;
    nfe->EventoNFe().Evento[0].InfEvento.tpAmb = taProducao;
    ASSERT_TRUE(nfe->EnviarEvento(8)) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(autoridade.pedidos(S::Evento).size(), 1);
    const QString dados = autoridade.pedidos(S::Evento).first().dados;
    EXPECT_EQ(dados.count(QStringLiteral("<infEvento ")), 20);
    EXPECT_EQ(dados.count(QStringLiteral("<tpAmb>2</tpAmb>")), 20);
    EXPECT_EQ(nfe->EventoNFe().Evento[0].InfEvento.nSeqEvento, 1);
    for (qsizetype i = 0; i < 20; ++i)
        EXPECT_EQ(nfe->EventoNFe().Evento[i].RetInfEvento.cStat, 135) << i;
}

// With notes loaded, an event of a key no note has is refused before anything is sent; an event
// without a key, or without a CNPJ, takes them from the first note.
TEST_F(Componente, EventosTomamDadosDasNotas)
{
    NotaFiscal& primeira = NotaAssinada(1234);
    NotaAssinada(1235);
    Evento(teCCe, Chave(999));
    EXPECT_EQ(Mensagem([&] { nfe->EnviarEvento(1); }),
              QStringLiteral("Não existe NFe com a chave [") + Chave(999) + QStringLiteral("] carregada"));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());

    nfe->EventoNFe().Evento.Clear();
    TInfEvento& ev = Evento(teCCe, QString());
    ev.CNPJ.clear();
    ASSERT_TRUE(nfe->EnviarEvento(2)) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ev.chNFe, primeira.NumID());
    EXPECT_EQ(ev.CNPJ, QStringLiteral("11222333000181"));
    const QString dados = autoridade.pedidos(S::Evento).value(0).dados;
    EXPECT_EQ(Campo(dados, "chNFe"), primeira.NumID());
    EXPECT_EQ(Campo(dados, "CNPJ"), QStringLiteral("11222333000181"));
}

// The cancellation asks the authority for the note's situation first and sends the protocol it
// returns; a cancellation event of a note without a protocol does the same through EnviarEvento.
TEST_F(Componente, CancelamentoConsultaOProtocolo)
{
    EXPECT_EQ(Mensagem([&] { nfe->Cancelamento(kJustificativa, 1); }),
              QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
    NotaFiscal& nota = NotaPreenchida();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    const QString chave = nota.NumID();
    status.clear();
    const int antes = int(autoridade.pedidos().size());
    ASSERT_TRUE(nfe->Cancelamento(kJustificativa, 4)) << log.join(QLatin1Char('\n')).toStdString();
    const QList<AutoridadeFalsa::Pedido> pedidos = autoridade.pedidos().mid(antes);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].servico, S::Consulta);
    EXPECT_EQ(Campo(pedidos[0].dados, "chNFe"), chave);
    EXPECT_EQ(pedidos[1].servico, S::Evento);
    const QString dados = pedidos[1].dados;
    EXPECT_EQ(Campo(dados, "idLote"), QStringLiteral("4"));
    EXPECT_EQ(Campo(dados, "tpEvento"), QStringLiteral("110111"));
    EXPECT_EQ(Campo(dados, "nProt"), QStringLiteral("1352400000") + chave.right(5));
    EXPECT_EQ(Campo(dados, "cOrgao"), chave.left(2));
    EXPECT_EQ(Campo(dados, "xJust"), kJustificativa);
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeConsulta, stIdle, stNFeEvento, stIdle}));

    // An event of a loaded note that has no protocol yet.
    nfe->Configuracoes().Geral().ValidarDigest = false;
    nfe->NotasFiscais().Clear();
    NotaFiscal& semProtocolo = NotaAssinada(1240);
    nfe->EventoNFe().Evento.Clear();
    Evento(teCancelamento, semProtocolo.NumID());
    const int antes2 = int(autoridade.pedidos().size());
    ASSERT_TRUE(nfe->EnviarEvento(5)) << log.join(QLatin1Char('\n')).toStdString();
    const QList<AutoridadeFalsa::Pedido> segundos = autoridade.pedidos().mid(antes2);
    ASSERT_EQ(segundos.size(), 2);
    EXPECT_EQ(segundos[0].servico, S::Consulta);
    EXPECT_EQ(Campo(segundos[1].dados, "nProt"), QStringLiteral("1352400000") + semProtocolo.NumID().right(5));
}

// A refused cancellation raises the authority's reason; after a closed connection, which leaves no
// reason, the transport's own message, never the reason of an earlier refusal.
TEST_F(Componente, ErrosDoCancelamento)
{
    NotaPreenchida();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    Cenario recusado;
    recusado.cStat = 491;
    recusado.xMotivo = QStringLiteral("Rejeicao: Evento de cancelamento fora do prazo");
    autoridade.roteirizar(S::Evento, recusado);
    EXPECT_EQ(Mensagem([&] { nfe->Cancelamento(kJustificativa, 1); }), recusado.xMotivo);

    Cenario fechado;
    fechado.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Evento, fechado);
    const QString msg = Mensagem([&] { nfe->Cancelamento(kJustificativa, 1); });
    EXPECT_NE(msg, QStringLiteral("(nada)"));
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_FALSE(msg.contains(recusado.xMotivo)) << msg.toStdString();
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("ERRO: ") + msg);
}

// With a key the list is emptied and that key alone is queried; without one, each loaded note's key.
TEST_F(Componente, Consultar)
{
    EXPECT_EQ(Mensagem([&] { nfe->Consultar(); }), QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    nfe->Configuracoes().Geral().ValidarDigest = false;
    const QString a = NotaAssinada(1234).NumID();
    const QString b = NotaAssinada(1235).NumID();
    ASSERT_TRUE(nfe->Consultar());
    QStringList consultadas;
    for (const AutoridadeFalsa::Pedido& p : autoridade.pedidos(S::Consulta))
        consultadas << Campo(p.dados, "chNFe");
    EXPECT_EQ(consultadas, (QStringList{a, b}));
    EXPECT_EQ(nfe->NotasFiscais().Count(), 2);

    ASSERT_TRUE(nfe->Consultar(QStringLiteral(" ") + Chave(777, 35)));
    EXPECT_EQ(nfe->NotasFiscais().Count(), 0);
    EXPECT_EQ(Campo(autoridade.pedidos(S::Consulta).last().dados, "chNFe"), Chave(777, 35));
    EXPECT_EQ(autoridade.pedidos(S::Consulta).size(), 3);
    EXPECT_EQ(nfe->WebServices().Consulta().cStat, 100);
}

// The voiding carries the configured model.
TEST_F(Componente, Inutilizar)
{
    const struct {
        TvovModeloDF modelo;
        const char* mod;
    } casos[] = {{moNFe, "55"}, {moNFCe, "65"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mod);
        Configurar(c.modelo, QStringLiteral("RS"));
        ASSERT_TRUE(nfe->Inutilizar(QStringLiteral("11.222.333/0001-81"), QStringLiteral("Numeracao pulada por falha do sistema"),
                                    24, 1, 10, 12))
            << log.join(QLatin1Char('\n')).toStdString();
        const QString dados = autoridade.pedidos(S::Inutilizacao).last().dados;
        EXPECT_EQ(Campo(dados, "mod"), QString::fromLatin1(c.mod));
        EXPECT_EQ(Campo(dados, "nNFIni"), QStringLiteral("10"));
        EXPECT_EQ(Campo(dados, "nNFFin"), QStringLiteral("12"));
        EXPECT_EQ(nfe->WebServices().Inutilizacao().Protocolo, QStringLiteral("135240000077777"));
    }
}

// The contingency data key, worked out by hand: state, emission type, recipient, total in cents, the
// two ICMS flags, the day, and the check digit of weights 4,3,2,9..2 modulo 11.
TEST(ChaveContingencia, CalculadaAMao)
{
    struct Caso {
        const char* nome;
        const char* ufDest;
        TvovTipoNFe tpNF;
        TvovTipoEmissao tpEmis;
        const char* cnpjcpf;
        const char* vNF;
        const char* vICMS;
        const char* vST;
        int dia;
        const char* esperada;
    } casos[] = {
        {"saída em FS-DA", "RS", tnSaida, teFSDA, "11144477735", "11", "0", "0", 5, "435000111444777350000000000110022058"},
        {"destinatário no exterior", "EX", tnSaida, teContingencia, "11144477735", "1234.565", "10", "1.5", 5,
         "992000000000000000000000012345711052"},
        {"entrada em emissão normal", "RS", tnEntrada, teNormal, "11222333000181", "0.5", "0.01", "0", 31,
         "350112223330001810000000000005012314"},
        {"SVC-AN", "RS", tnSaida, teSVCAN, " 11144477735 ", "11", "0", "0.01", 5, "436000111444777350000000000110021050"},
        {"SVC-RS", "RS", tnSaida, teSVCRS, "11144477735", "11", "0", "0", 5, "437000111444777350000000000110022054"},
        {"resto 1 dá dígito 0", "RS", tnSaida, teFSDA, "11144477735", "11", "0", "0", 4, "435000111444777350000000000110022040"},
        {"resto 0 dá dígito 0", "RS", tnSaida, teFSDA, "11144477735", "11", "0", "0", 9, "435000111444777350000000000110022090"},
        {"SVC-SP conta como emissão normal", "RS", tnSaida, teSVCSP, "11144477735", "11", "0", "0", 5, nullptr},
        {"documento com letras: dígito 0", "RS", tnSaida, teFSDA, "111.444.777-35", "11", "0", "0", 5,
         "435111.444.777-350000000000110022050"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe n;
        n.Ide.tpNF = c.tpNF;
        n.Ide.tpEmis = c.tpEmis;
        n.Ide.dEmi = QDateTime(QDate(2024, 3, c.dia), QTime(8, 0));
        n.Emit.EnderEmit.cMun = 3550308;
        n.Dest.EnderDest.cMun = 4314902;
        n.Dest.EnderDest.UF = QString::fromLatin1(c.ufDest);
        n.Dest.CNPJCPF = QString::fromLatin1(c.cnpjcpf);
        n.Total.ICMSTot.vNF = D(c.vNF);
        n.Total.ICMSTot.vICMS = D(c.vICMS);
        n.Total.ICMSTot.vST = D(c.vST);
        const QString chave = TVOZaNFe::GerarChaveContingencia(n);
        if (!c.esperada) {
            EXPECT_EQ(chave.mid(2, 1), QStringLiteral("0"));
            continue;
        }
        EXPECT_EQ(chave, QString::fromLatin1(c.esperada));
    }
}

TEST(IdentificaSchema, PeloPrimeiroElemento)
{
    const auto evento = [](const char* tipo) {
        return QStringLiteral("<envEvento><evento><infEvento Id=\"x\"><tpEvento> %1 </tpEvento></infEvento></evento></envEvento>")
            .arg(QLatin1String(tipo));
    };
    const struct {
        QString xml;
        TSchemaNFe esperado;
    } casos[] = {
        {QStringLiteral("<NFe><infNFe Id=\"NFe1\"><infEvento/></infNFe></NFe>"), schNfe},
        {QStringLiteral("<cancNFe><infCanc Id=\"ID1\"/></cancNFe>"), schcancNFe},
        {QStringLiteral("<inutNFe><infInut Id=\"ID1\"/></inutNFe>"), schInutNFe},
        {evento("110111"), schEnvEventoCancNFe},
        {evento("210200"), schEnvConfRecebto},
        {evento("210210"), schEnvConfRecebto},
        {evento("210220"), schEnvConfRecebto},
        {evento("210240"), schEnvConfRecebto},
        {evento("110140"), schEnvEPEC},
        {evento("110110"), schEnvCCe},
        {QStringLiteral("<infEvento/>"), schEnvCCe},
        {QStringLiteral("<consStatServ/>"), schNfe},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaNFe::IdentificaSchema(c.xml), c.esperado) << c.xml.toStdString();
}

// The events' and voidings' printouts go through the linked printout; without one each raises.
TEST_F(Componente, ImpressoesDeEventos)
{
    const struct {
        const char* operacao;
        void (TVOZaNFe::*f)();
    } casos[] = {{"ImprimirEVENTO", &TVOZaNFe::ImprimirEvento},
                 {"ImprimirEVENTOPDF", &TVOZaNFe::ImprimirEventoPDF},
                 {"ImprimirINUTILIZACAO", &TVOZaNFe::ImprimirInutilizacao},
                 {"ImprimirINUTILIZACAOPDF", &TVOZaNFe::ImprimirInutilizacaoPDF}};
    DANFEFalso danfe;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        EXPECT_EQ(Mensagem([&] { (nfe.get()->*c.f)(); }), QStringLiteral("Componente DANFE não associado."));
        EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("ERRO: Componente DANFE não associado."));
        nfe->SetDANFE(&danfe);
        (nfe.get()->*c.f)();
        EXPECT_EQ(danfe.chamadas.value(danfe.chamadas.size() - 1), QString::fromLatin1(c.operacao) + QLatin1Char(':'));
        nfe->SetDANFE(nullptr);
    }
}

// The events' e-mail prints them to PDF and attaches that file after the caller's, named by the
// printout's folder and the first event's Id; the status shows the e-mail and comes back to idle,
// also when the sending fails.
TEST_F(Componente, EmailDoEventoComOPDF)
{
    MailFalso mail;
    DANFEFalso danfe;
    danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf-eventos")));
    Evento(teCCe, Chave(123));
    ASSERT_TRUE(nfe->EnviarEvento(3)) << log.join(QLatin1Char('\n')).toStdString();
    const QString id = nfe->EventoNFe().Evento[0].InfEvento.id;
    ASSERT_EQ(id, QStringLiteral("ID110110") + Chave(123) + QStringLiteral("01"));

    EXPECT_EQ(Mensagem([&] { nfe->EnviarEmailEvento(QStringLiteral("a@b.com"), QStringLiteral("CC-e"), {}); }),
              QStringLiteral("Componente DANFE não associado."));
    nfe->SetDANFE(&danfe);
    status.clear();
    EXPECT_EQ(Mensagem([&] { nfe->EnviarEmailEvento(QStringLiteral("a@b.com"), QStringLiteral("CC-e"), {}); }),
              QStringLiteral("Componente VOZaMail não associado"));
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeEmail, stIdle}));

    nfe->MAIL = &mail;
    status.clear();
    nfe->EnviarEmailEvento(QStringLiteral("a@b.com"), QStringLiteral("CC-e"), {QStringLiteral("Segue a carta")},
                           {QStringLiteral("c@d.com")}, {QStringLiteral("/tmp/outro.pdf")});
    const QString pdf = pasta.filePath(QStringLiteral("pdf-eventos/")) + id.mid(2) + QStringLiteral("-procEventoNFe.pdf");
    EXPECT_EQ(mail.chamadas, (QStringList{QStringLiteral("Clear"), QStringLiteral("Para:a@b.com"), QStringLiteral("Assunto:CC-e"),
                                          QStringLiteral("Arquivo:/tmp/outro.pdf"), QStringLiteral("Arquivo:") + pdf,
                                          QStringLiteral("CC:c@d.com"), QStringLiteral("Enviar")}));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(danfe.pdfs, (QStringList{pdf, pdf}));
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeEmail, stIdle}));
    nfe->MAIL = nullptr;

    nfe->EventoNFe().Evento.Clear();
    EXPECT_EQ(Mensagem([&] { nfe->EnviarEmailEvento(QStringLiteral("a@b.com"), QStringLiteral("CC-e"), {}); }),
              QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    nfe->SetDANFE(nullptr);
}

// The correction letters prepared in CartaCorrecao go as correction events, whatever type they held.
TEST_F(Componente, CartaDeCorrecao)
{
    for (int seq : {1, 2}) {
        TInfEvento& carta = nfe->CartaCorrecao().CCe().Evento.Add()->InfEvento;
        carta.CNPJ = QStringLiteral("11222333000181");
        carta.chNFe = Chave(123);
        carta.dhEvento = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 0));
        carta.tpEvento = teNaoMapeado;
        carta.nSeqEvento = seq;
        carta.versaoEvento = QStringLiteral("1.00");
        carta.detEvento.xCorrecao = QStringLiteral("Correcao numero %1 do endereco de entrega").arg(seq);
    }
    Evento(teCancelamento, Chave(5));
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(6)) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(nfe->EventoNFe().Evento.Count(), 2);
    const QString dados = autoridade.pedidos(S::Evento).value(0).dados;
    EXPECT_EQ(dados.count(QStringLiteral("<tpEvento>110110</tpEvento>")), 2);
    EXPECT_TRUE(dados.contains(QStringLiteral("Correcao numero 2 do endereco de entrega")));
    EXPECT_EQ(nfe->EventoNFe().Evento[1].RetInfEvento.cStat, 135);
}

// A batch sent asynchronously shows each service while it runs, and idle between and after.
TEST_F(Componente, SequenciaDeStatus)
{
    Cenario recebido;
    recebido.cStat = 103;
    autoridade.roteirizar(S::Autorizacao, recebido);
    NotaPreenchida();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    EXPECT_EQ(status, (QList<TStatusVOZaNFe>{stNFeRecepcao, stIdle, stNFeRetRecepcao, stIdle}));
    status.clear();
    nfe->SetStatus(stIdle);
    nfe->SetStatus(stNFeCCe);
    nfe->SetStatus(stNFeCCe);
    EXPECT_EQ(status, QList<TStatusVOZaNFe>{stNFeCCe});
}
