// The operations on an NFC-e already issued, against the fake authority: the cancellation event and
// its write-back, the reprint and the PDF, the voiding of numbers, and the contingency document from
// its offline issue to its resend, with the shared resend loop and its log.
#include <CaminhosTeste.h>
#include "FixtureNFCe.h"

#include <EnvioContingenciaNFCe.h>

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryFile>

using namespace testsupport;

namespace {

class OperacoesNFCe : public EmissaoNFCe {
protected:
    QDateTime emissao(int venda)
    {
        return QDateTime::fromString(
            valor(QStringLiteral("select to_char(ven_037, 'YYYY-MM-DD\"T\"HH24:MI:SS') from venda where ven_001 = %1").arg(venda)),
            Qt::ISODate);
    }
    QString arquivo(int venda, const QString& pasta) { return TNFCe::ArquivoDocumento(pasta, emissao(venda), chave(venda)); }
    QString cancelamento(int venda) { return valor(QStringLiteral("select coalesce(ven_034, '') from venda where ven_001 = %1").arg(venda)); }
    QString enviada(int venda)
    {
        return valor(QStringLiteral("select coalesce(nfce_contingencia_enviada, false) from venda where ven_001 = %1").arg(venda));
    }
    static QStringList arquivos(const QString& pasta, const QString& filtro)
    {
        QStringList r;
        QDirIterator it(pasta, {filtro}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next().mid(pasta.size());
        r.sort();
        return r;
    }
    static QString ler(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A sale issued and authorised, or issued offline.
    void emitida(int venda, bool contingencia = false)
    {
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        ASSERT_EQ(emitir(venda, contingencia).left(4), QStringLiteral("true"));
    }
    static const inline QString kJustificativa = QStringLiteral("Cliente desistiu da compra & pediu o estorno");
};

}  // namespace

// A cancellation the authority registers (135, or 155 after the deadline) writes its protocol to the
// sale, moves the processed event to the cancellation folder of its registration month and leaves
// the counter; a rejection and a missing document write nothing.
TEST_F(OperacoesNFCe, Cancelamento)
{
    struct Caso {
        int cStat;
        bool semArquivo;
        const char* resultado;
    };
    const Caso casos[] = {
        {135, false, "true 135 Evento registrado e vinculado a NF-e"},
        {155, false, "true 155 Evento registrado e vinculado a NF-e"},
        {573, false, "false 573 Rejeicao: Duplicidade de evento"},
        {0, true, "false -1 Arquivo XML não encontrado! Caminho: "},
    };
    int venda = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        emitida(venda);
        const int numero = contador();
        const QString doc = arquivo(venda, TNFCe::PastaVenda());
        if (c.semArquivo)
            QFile::remove(doc);
        if (c.cStat) {
            Cenario cen;
            cen.cStatProt = {c.cStat};
            autoridade.roteirizar(S::Evento, cen);
        }
        const int eventos = autoridade.pedidos(S::Evento).size();
        GerarNFCe g;
        const bool ok = g.Cancelar(venda, 1, kJustificativa);
        const QString r = QStringLiteral("%1 %2 %3").arg(ok ? "true" : "false").arg(g.codigoRet).arg(g.mensagem);
        EXPECT_EQ(r, QString::fromUtf8(c.resultado) + (c.semArquivo ? doc : QString()));
        EXPECT_EQ(g.aviso, QString());
        EXPECT_EQ(contador(), numero);
        EXPECT_EQ(autoridade.pedidos(S::Evento).size(), eventos + (c.semArquivo ? 0 : 1));
        const QString nome = QStringLiteral("/110111") + chave(venda) + QStringLiteral("01-procEventoNFe.xml");
        if (ok) {
            EXPECT_EQ(cancelamento(venda), QStringLiteral("135240000100001"));
            const QString movido = TNFCe::PastaCancelamento() + QStringLiteral("202403") + nome;
            EXPECT_TRUE(QFile::exists(movido)) << movido.toStdString();
            EXPECT_EQ(arquivos(TNFCe::PastaEvento(), QStringLiteral("*-procEventoNFe.xml")), QStringList());
            EXPECT_EQ(Schema(ler(movido), QStringLiteral("procEventoCancNFe_v1.00.xsd")), QString());
            const QString lote = autoridade.pedidos(S::Evento).last().dados;
            EXPECT_EQ(Schema(lote, QStringLiteral("envEventoCancNFe_v1.00.xsd")), QString());
            EXPECT_EQ(XmlSec(lote, "infEvento", ca).toStdString(), std::string());
        } else {
            EXPECT_EQ(cancelamento(venda), QString());
        }
        // The sale cancelled meanwhile (or before) is refused and nothing is sent.
        if (ok) {
            GerarNFCe outra;
            EXPECT_FALSE(outra.Cancelar(venda, 1, kJustificativa));
            EXPECT_TRUE(outra.jaCancelada);
            EXPECT_EQ(outra.mensagem, QStringLiteral("Este cupom já foi cancelado!"));
            EXPECT_EQ(autoridade.pedidos(S::Evento).size(), eventos + 1);
        }
        ++venda;
    }
}

// The list's cancellation: the sale is inactivated after the registration, and a write-back that fails
// still cancels it with the warning.
TEST_F(OperacoesNFCe, CancelamentoDaVendaComGravacaoFalha)
{
    emitida(40);
    // A trigger that refuses the protocol stands for a write-back that fails.
    banco->executarComoDono(QStringLiteral("create function recusa_034() returns trigger language plpgsql as $$ begin "
                            "if new.ven_034 is not null then raise exception 'gravacao recusada'; end if; return new; end $$;"
                            "create trigger recusa_034 before update on venda for each row execute function recusa_034();"));
    int inativadas = 0;
    GerarNFCe g;
    EXPECT_TRUE(g.CancelarVenda(40, 1, kJustificativa, [&] { return ++inativadas > 0; }));
    EXPECT_EQ(inativadas, 1);
    EXPECT_TRUE(g.aviso.startsWith(QStringLiteral("NFC-e cancelada na SEFAZ, mas não gravada na venda: "))) << g.aviso.toStdString();
    EXPECT_TRUE(g.aviso.contains(QStringLiteral("gravacao recusada")));
}

// A key that is not 44 digits names no file: nothing is read, moved or sent.
TEST_F(OperacoesNFCe, ChaveInvalida)
{
    emitida(41);
    executar(QStringLiteral("update venda set ven_038 = '../../etc/passwd' where ven_001 = 41"));
    GerarNFCe g;
    EXPECT_FALSE(g.Cancelar(41, 1, kJustificativa));
    EXPECT_EQ(g.mensagem, QStringLiteral("Chave de acesso inválida: ../../etc/passwd"));
    EXPECT_FALSE(g.Imprimir(41, 1, false, QString()));
    EXPECT_EQ(g.mensagem, QStringLiteral("Chave de acesso inválida: ../../etc/passwd"));
    EXPECT_FALSE(g.TransmitirContingencia(41, 1));
    EXPECT_TRUE(autoridade.pedidos(S::Evento).isEmpty());
}

// The PDF lands at exactly the path asked, replacing a file there; a PDF that could not be written is
// a failure.
TEST_F(OperacoesNFCe, PDF)
{
    emitida(42);
    QDir(pasta.path()).mkpath(QStringLiteral("tmp"));
    const QString pdf = pasta.filePath(QStringLiteral("tmp/cupom.pdf"));
    {
        QFile velho(pdf);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("velho");
    }
    GerarNFCe g;
    ASSERT_TRUE(g.Imprimir(42, 1, true, pdf)) << g.mensagem.toStdString();
    EXPECT_EQ(g.codigoRet, 1);
    EXPECT_TRUE(ler(pdf).startsWith(QStringLiteral("%PDF")));
    EXPECT_EQ(arquivos(pasta.filePath(QStringLiteral("tmp")), QStringLiteral("*")), QStringList{QStringLiteral("/cupom.pdf")});

    // A folder that is a file: nothing can be written there.
    const QString impossivel = pasta.filePath(QStringLiteral("tmp/cupom.pdf/outro.pdf"));
    EXPECT_FALSE(g.Imprimir(42, 1, true, impossivel));
    EXPECT_EQ(g.codigoRet, -1);

    // The reprint on the printer.
    EXPECT_TRUE(g.Imprimir(42, 1, false, QString())) << g.mensagem.toStdString();
}

// Voiding: the range the authority voided is filed as a valid ProcInutNFe; a CNPJ it cannot take is a
// false result with the reason.
TEST_F(OperacoesNFCe, Inutilizacao)
{
    GerarNFCe g;
    ASSERT_TRUE(g.Inutilizar(QStringLiteral("Numeracao pulada por falha do sistema"), 2024, 65, 1, 10, 12)) << g.mensagem.toStdString();
    EXPECT_EQ(g.codigoRet, 102);
    const QList<AutoridadeFalsa::Pedido> pedidos = autoridade.pedidos(S::Inutilizacao);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].dados.contains(QStringLiteral("<mod>65</mod>")));
    const QStringList procs = arquivos(TNFCe::PastaInutilizacao(), QStringLiteral("*procInutNFe*.xml"));
    ASSERT_EQ(procs.size(), 1);
    EXPECT_EQ(Schema(ler(TNFCe::PastaInutilizacao() + procs[0]), QStringLiteral("procInutNFe_v4.00.xsd")), QString());

    executar(QStringLiteral("update empresas set emp_004 = '11222333000100' where emp_001 = 1"));
    EXPECT_FALSE(g.Inutilizar(QStringLiteral("Numeracao pulada por falha do sistema"), 2024, 65, 1, 13, 13));
    EXPECT_EQ(g.codigoRet, -1);
    EXPECT_EQ(g.mensagem, QStringLiteral("CNPJ: 11222333000100, inválido."));
    EXPECT_EQ(autoridade.pedidos(S::Inutilizacao).size(), 1);
}

// An offline document: printed from the contingency copy, resent with a rejection (kept, logged),
// then authorised (marked sent, copy removed, filed in NFCeVenda), then reprinted from there.
TEST_F(OperacoesNFCe, ContingenciaDePontaAPonta)
{
    emitida(50, true);
    const QString copia = arquivo(50, TNFCe::PastaContingencia());
    ASSERT_TRUE(QFile::exists(copia));
    GerarNFCe g;
    EXPECT_TRUE(g.Imprimir(50, 1, false, QString())) << g.mensagem.toStdString();

    const QList<TNotaContingencia> lista{{50, chave(50), 3, false}, {51, QStringLiteral("x"), 4, false},
                                         {52, QStringLiteral("y"), 3, true}};
    Cenario rejeicao;
    rejeicao.cStatProt = {539};
    autoridade.roteirizar(S::Autorizacao, rejeicao);
    TEnvioContingencia r = EnviarNFCeContingencia(lista, 1);
    EXPECT_EQ(r.qtde_notas(), 1);
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_TRUE(r.linhas[0].startsWith(QStringLiteral("Venda 50, Chave %1 . Erro : ").arg(chave(50)))) << r.linhas[0].toStdString();
    EXPECT_EQ(r.arquivoLog, TNFCe::PastaContingencia() + QStringLiteral("log_transmissao05_03_2024_08_10.txt"));
    EXPECT_EQ(ler(r.arquivoLog), r.linhas[0] + QLatin1Char('\n'));
    EXPECT_TRUE(QFile::exists(copia));
    EXPECT_EQ(enviada(50), QStringLiteral("false"));

    r = EnviarNFCeContingencia(lista, 1);
    EXPECT_EQ(r.qtde_notas(), 1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.linhas, QStringList{QStringLiteral("Venda 50, Chave %1 . OK!").arg(chave(50))});
    EXPECT_EQ(enviada(50), QStringLiteral("true"));
    EXPECT_FALSE(QFile::exists(copia));
    const QString proc = ler(arquivo(50, TNFCe::PastaVenda()));
    ASSERT_FALSE(proc.isEmpty());
    EXPECT_EQ(Schema(proc, QStringLiteral("procNFe_v4.00.xsd")), QString());
    EXPECT_EQ(Documento(proc).texto(QStringLiteral("/n:nfeProc/n:NFe/n:infNFe/n:ide/n:tpEmis")), QStringLiteral("9"));
    EXPECT_TRUE(g.Imprimir(50, 1, false, QString())) << g.mensagem.toStdString();

    // Sent already: skipped, not counted, nothing written.
    const int envios = autoridade.pedidos(S::Autorizacao).size();
    r = EnviarNFCeContingencia(lista, 1);
    EXPECT_EQ(r.qtde_notas(), 0);
    EXPECT_EQ(r.arquivoLog, QString());
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), envios);

    // Sent, it is an ordinary cancellation.
    int inativadas = 0;
    EXPECT_TRUE(g.CancelarVenda(50, 1, kJustificativa, [&] { return ++inativadas > 0; })) << g.mensagem.toStdString();
    EXPECT_EQ(autoridade.pedidos(S::Evento).size(), 1);
    EXPECT_EQ(cancelamento(50), QStringLiteral("135240000100001"));
}

// An offline note's resend whose answer is lost, the note authorised: the next resend is refused as
// the duplicate of that note, and the note is that one, its protocol queried; sent once, filed once.
TEST_F(OperacoesNFCe, ReenvioSemRespostaAchadoPelaConsulta)
{
    autoridade.SituacaoPelasNotas(true);
    emitida(55, true);
    const QString k = chave(55);
    const QString copia = arquivo(55, TNFCe::PastaContingencia());
    ASSERT_TRUE(QFile::exists(copia));
    Cenario perdida;
    perdida.transporte = AutoridadeFalsa::Transporte::Fechado;
    autoridade.roteirizar(S::Autorizacao, perdida);
    GerarNFCe g;
    EXPECT_FALSE(g.TransmitirContingencia(55, 1));
    EXPECT_EQ(enviada(55), QStringLiteral("false"));
    EXPECT_TRUE(QFile::exists(copia));

    EXPECT_TRUE(g.TransmitirContingencia(55, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(g.codigoRet, 100);
    EXPECT_EQ(enviada(55), QStringLiteral("true"));
    EXPECT_FALSE(QFile::exists(copia));
    const QString proc = ler(arquivo(55, TNFCe::PastaVenda()));
    ASSERT_FALSE(proc.isEmpty());
    EXPECT_EQ(Schema(proc, QStringLiteral("procNFe_v4.00.xsd")), QString());
    const Documento d(proc);
    EXPECT_EQ(d.texto(QStringLiteral("/n:nfeProc/n:NFe/n:infNFe/n:ide/n:tpEmis")), QStringLiteral("9"));
    EXPECT_EQ(d.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:chNFe")), k);
    EXPECT_EQ(d.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:cStat")), QStringLiteral("100"));
    EXPECT_EQ(d.texto(QStringLiteral("/n:nfeProc/n:protNFe/n:infProt/n:nProt")), AutoridadeFalsa::NumeroProtocolo(k));
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 2);
    EXPECT_EQ(autoridade.pedidos(S::Consulta).size(), 1);
}

// A document never sent, cancelled: nothing goes to the authority, the sale is inactivated under the
// lock and the signed copy stays, named in the warning. A resend afterwards skips it.
TEST_F(OperacoesNFCe, CancelamentoNaoEnviada)
{
    emitida(60, true);
    const QString copia = arquivo(60, TNFCe::PastaContingencia());
    GerarNFCe g;
    EXPECT_TRUE(g.CancelarVenda(60, 1, kJustificativa, [&] {
        executar(QStringLiteral("update venda set sit_001 = 2 where ven_001 = 60"));
        return true;
    }));
    EXPECT_EQ(g.aviso, QStringLiteral("NFC-e em contingência não transmitida. O arquivo foi mantido em: ") + copia);
    EXPECT_TRUE(QFile::exists(copia));
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
    const TEnvioContingencia r = EnviarNFCeContingencia({{60, chave(60), 3, false}}, 1);
    EXPECT_EQ(r.qtde_notas(), 0);
    EXPECT_TRUE(autoridade.pedidos().isEmpty());
}

namespace {

class DoisTerminaisNFCe : public OperacoesNFCe {
protected:
    std::unique_ptr<QProcess> terminal(int venda, const QString& operacao)
    {
        const QString tabela = pasta.filePath(QStringLiteral("servicos.ini"));
        if (!QFile::exists(tabela)) {
            QFile f(tabela);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(servicos.join(QLatin1Char('\n')).toUtf8());
        }
        auto p = std::make_unique<QProcess>();
        const ServidorTeste& s = banco->servidor();
        p->start(CaminhoDefinido("KESTRUNOVA_NFCE_TERMINAL"),
                 {pasta.path(), s.host, QString::number(s.porta), s.usuario, banco->nome(), QString::number(venda),
                  QStringLiteral("1"), ca, tabela, PastaSchemas() + QLatin1Char('/'), operacao});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    static QString saida(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(120000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
};

}  // namespace

// Two terminals resending one sale at once: one document reaches the authority.
TEST_F(DoisTerminaisNFCe, ReenvioAoMesmoTempo)
{
    emitida(70, true);
    auto a = terminal(70, QStringLiteral("transmitir"));
    auto b = terminal(70, QStringLiteral("transmitir"));
    for (QProcess* p : {a.get(), b.get()}) {
        const QString s = saida(*p);
        EXPECT_TRUE(s.startsWith(QLatin1String("RESULTADO true"))) << s.toStdString();
    }
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_EQ(enviada(70), QStringLiteral("true"));
}

// A never-sent cancellation racing a resend: either the sale is cancelled and nothing was authorised,
// or it was authorised and its cancellation went to the authority as an event.
TEST_F(DoisTerminaisNFCe, CancelamentoContraReenvio)
{
    for (int rodada = 0; rodada < 3; ++rodada) {
        const int venda = 80 + rodada;
        emitida(venda, true);
        const int autorizadas = autoridade.pedidos(S::Autorizacao).size();
        const int eventos = autoridade.pedidos(S::Evento).size();
        auto a = terminal(venda, rodada % 2 ? QStringLiteral("cancelar") : QStringLiteral("transmitir"));
        auto b = terminal(venda, rodada % 2 ? QStringLiteral("transmitir") : QStringLiteral("cancelar"));
        saida(*a);
        saida(*b);
        const bool cancelada = valor(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)) == QLatin1String("2");
        const bool autorizada = autoridade.pedidos(S::Autorizacao).size() > autorizadas;
        EXPECT_TRUE(cancelada);
        if (autorizada) {
            EXPECT_EQ(autoridade.pedidos(S::Evento).size(), eventos + 1);
            EXPECT_FALSE(cancelamento(venda).isEmpty());
        } else {
            EXPECT_EQ(autoridade.pedidos(S::Evento).size(), eventos);
            EXPECT_EQ(enviada(venda), QStringLiteral("false"));
        }
    }
}
