/*
 * Plays the tax authority for tests: it takes SOAP requests over HTTP and answers with NF-e result
 * documents. A request enters through Responder, which unwraps the message, picks the service from
 * the SOAP action or the message's root element, takes the next scenario queued for that service
 * and has Documento build the answer. Submitted notes are checked against a few arithmetic rules,
 * and their status is kept by key, if wanted also in a file that several fakes share. Scenarios
 * must be queued before the request they are meant for; with an empty queue the service's default
 * answer goes out. The mutex guards the scripts, the received requests and the notes, and it is
 * not recursive, so the helpers that need it held leave the locking to their callers.
 */
#include "AutoridadeFalsa.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <Decimal.h>
#include <EscapeXML.h>

#include <zlib.h>

#include <algorithm>

namespace testsupport {

namespace {

// The namespace of the answers' root elements; with a suffix added it is also the one of the SOAP
// result element.
const QString kNS = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// A fixed time, so that the answers come out the same in each run; the duplicate text of status
// 204 quotes it as well.
const QString kDh = QStringLiteral("2024-03-05T08:10:00-03:00");

QString Escapar(const QString& t)
{
    return plat::EscaparXML(t, plat::EscapeXML::Texto);
}

// The content of the first element named `nome` (any prefix), empty when none.
QString Conteudo(const QString& xml, const QString& nome)
{
    // Compiled once per name and thread: the authority's answers ask for a few fixed names.
    thread_local QHash<QString, QRegularExpression> expressoes;
    auto re = expressoes.constFind(nome);
    // Group 1 is the whole tag name with its prefix, and the closing tag must repeat it. The
    // content is matched lazily, so it ends at the first closing tag of that name: "Body" in
    // <soap:Body><a>1</a></soap:Body> gives <a>1</a>. The name enters the pattern unescaped, so it
    // must hold no regular expression characters. A missing element and an empty one both give an
    // empty string.
    if (re == expressoes.constEnd())
        re = expressoes.insert(nome, QRegularExpression(QStringLiteral("<((?:[\\w.-]+:)?%1)(?:\\s[^>]*)?>(.*?)</\\1\\s*>").arg(nome),
                                                        QRegularExpression::DotMatchesEverythingOption));
    const QRegularExpressionMatch m = re->match(xml);
    return m.hasMatch() ? m.captured(2) : QString();
}

// The first element's name (no prefix) and its content.
bool PrimeiroElemento(const QString& xml, QString& nome, QString& conteudo)
{
    // Unlike in Conteudo the content is matched greedily, up to the last closing tag of the same
    // name, so an element nested in one of its own name stays whole. Group 2 leaves the prefix
    // out: <ns2:nfeResultMsg> gives nfeResultMsg.
    thread_local const QRegularExpression re(QStringLiteral("<(?!\\?)((?:[\\w.-]+:)?([\\w.-]+))(?:\\s[^>]*)?>(.*)</\\1\\s*>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(xml);
    // Without a match the output strings keep what they held, so callers pass them in empty and
    // may ignore the result.
    if (!m.hasMatch())
        return false;
    nome = m.captured(2);
    conteudo = m.captured(3);
    return true;
}

// Unpacks gzip data of unknown final size by inflating one block after another until zlib reports
// something other than Z_OK. Only a stream that reached its end counts; empty, damaged or cut
// short input gives an empty array, never a partial text.
QByteArray Gunzip(const QByteArray& dados)
{
    z_stream z{};
    // The added 16 makes zlib expect a gzip header and trailer instead of its own; 15 is the
    // largest window, which can read streams written with smaller ones.
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return {};
    QByteArray saida;
    char bloco[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        // The part of the block that was filled is its size less what zlib left free; the last
        // turn usually fills only some of it.
        saida.append(bloco, int(sizeof bloco - z.avail_out));
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

QByteArray Gzip(const QByteArray& dados)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst case size for this stream, so the single deflate call with
    // Z_FINISH has room to end. The array is then cut to total_out, the bytes really written.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

// Finds the service by a piece of the action's text, ignoring case, so that the action names of
// different service versions land on the same service. Some names contain others, so the order of
// the tests matters.
AutoridadeFalsa::Servico PelaAcao(const QString& acao)
{
    using S = AutoridadeFalsa::Servico;
    const QString a = acao.toLower();
    if (a.contains(QLatin1String("generico")))
        return S::Generico;
    if (a.contains(QLatin1String("cscnfce")))
        return S::CSC;
    if (a.contains(QLatin1String("distribuicaodfe")))
        return S::Distribuicao;
    // Must come before the reception test below: RecepcaoEvento contains "recepcao" too and would
    // be taken for a batch of notes.
    if (a.contains(QLatin1String("evento")))
        return S::Evento;
    if (a.contains(QLatin1String("statusservico")))
        return S::Status;
    // Must come before the plain names: "retautorizacao" contains "autorizacao", and "retrecepcao"
    // contains "recepcao".
    if (a.contains(QLatin1String("retautorizacao")) || a.contains(QLatin1String("retrecepcao")))
        return S::RetAutorizacao;
    if (a.contains(QLatin1String("autorizacao")) || a.contains(QLatin1String("recepcao")))
        return S::Autorizacao;
    if (a.contains(QLatin1String("inutilizacao")))
        return S::Inutilizacao;
    // Must come before "consulta", since NfeConsultaCadastro contains both words.
    if (a.contains(QLatin1String("cadastro")))
        return S::Cadastro;
    if (a.contains(QLatin1String("consulta")))
        return S::Consulta;
    return S::Desconhecido;
}

// The fallback when the request has no action or one that PelaAcao doesn't know. Names are
// compared exactly, case included. Generico has no root of its own here, so it is reached through
// the action alone.
AutoridadeFalsa::Servico PelaRaiz(const QString& raiz)
{
    using S = AutoridadeFalsa::Servico;
    if (raiz == QLatin1String("consStatServ"))
        return S::Status;
    if (raiz == QLatin1String("enviNFe"))
        return S::Autorizacao;
    if (raiz == QLatin1String("consReciNFe"))
        return S::RetAutorizacao;
    if (raiz == QLatin1String("consSitNFe"))
        return S::Consulta;
    if (raiz == QLatin1String("inutNFe"))
        return S::Inutilizacao;
    if (raiz == QLatin1String("ConsCad"))
        return S::Cadastro;
    if (raiz == QLatin1String("envEvento"))
        return S::Evento;
    if (raiz == QLatin1String("admCscNFCe"))
        return S::CSC;
    if (raiz == QLatin1String("distDFeInt"))
        return S::Distribuicao;
    return S::Desconhecido;
}

// Finds the field at whatever depth it first appears, so for a name that occurs several times the
// caller should pass just the part of the XML it means, as the event answers do.
QString Campo(const QString& xml, const char* nome) { return Conteudo(xml, QString::fromLatin1(nome)); }

// The first of the rules the fake checks that an NF-e (model 55) or an NFC-e (65) breaks, with the
// authority's status and text; status 0 when it breaks none. Read from the note's own XML, as the
// authority reads it: 528 an item's
// ICMS of CST 00, 10, 20 or 70 (a normal note) more than a cent off its base × rate, 531 the ICMS base
// total not the items' sum, 564 the goods total not the sum of the items that count, 610 the note's
// total not goods − discount + substitution + FCP-ST + freight + insurance + other + import tax + IPI
// + returned IPI − relieved ICMS (nor that without the relief).
struct Regra {
    int cStat = 0;
    QString motivo;
};

// Reads the note in one pass, with caminho as the stack of open elements. An item's values gather
// in item until its det closes, when they are added to the sums and its ICMS is checked; the
// totals are compared once the whole note is read. If several rules are broken, the first in the
// order 528, 531, 564, 610 is returned.
Regra RegraViolada(const QString& nfe)
{
    using plat::Decimal;
    const auto numero = [](const QString& t) { return Decimal::deTexto(t.trimmed()); };
    QXmlStreamReader x(nfe);
    QStringList caminho;
    QString finNFe, modelo;
    QMap<QString, Decimal> total;
    Decimal somaBC, somaProd;
    Regra icms;
    struct Item {
        // An item that doesn't give indTot counts towards the goods total, hence the initial "1".
        QString nItem, cst, indTot = QStringLiteral("1");
        Decimal vBC, pICMS, vICMS, vProd;
    } item;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QString nome = x.name().toString();
            // Starts from a fresh item, so that a field missing in this one doesn't keep the value
            // of the item before.
            if (nome == QLatin1String("det")) {
                item = Item();
                item.nItem = x.attributes().value(QStringLiteral("nItem")).toString();
            }
            caminho << nome;
            continue;
        }
        if (x.isEndElement()) {
            // The closing element is still on the stack here; it is removed only after the item
            // has been added up.
            if (caminho.last() == QLatin1String("det")) {
                if (item.indTot == QLatin1String("1"))
                    somaProd += item.vProd;
                // Each item's base goes into the sum, whatever its CST or indTot; items without a
                // base add nothing.
                somaBC += item.vBC;
                const bool tributado = item.cst == QLatin1String("00") || item.cst == QLatin1String("10")
                                       || item.cst == QLatin1String("20") || item.cst == QLatin1String("70");
                // The difference without its sign. Base 100.00 at 18.00 gives 18.00: an ICMS of
                // 18.01 is one cent off and passes, 18.02 is refused with 528.
                Decimal diferenca = item.vICMS - (item.vBC * item.pICMS).dividido(100, 12);
                if (diferenca.sinal() < 0)
                    diferenca = -diferenca;
                // Only the first offending item is kept, and its number goes into the text. finNFe
                // has to be known by now, which holds because ide comes before the items in a
                // note; without it the check doesn't apply.
                if (icms.cStat == 0 && tributado && finNFe == QLatin1String("1") && diferenca > Decimal::deMantissa(1, 2))
                    icms = {528, QStringLiteral("Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: %1]")
                                     .arg(item.nItem)};
            }
            caminho.removeLast();
            continue;
        }
        // A value needs both its element and the parent's name to be recognised, because vBC,
        // vProd and vICMS appear in items as well as in the totals.
        if (!x.isCharacters() || caminho.size() < 2)
            continue;
        const QString nome = caminho.last();
        const QString pai = caminho.at(caminho.size() - 2);
        const QString texto = x.text().toString();
        // The ICMS group of an item is ICMS/ICMS00, ICMS/ICMSSN102 …
        const bool grupoICMS = caminho.size() >= 3 && caminho.at(caminho.size() - 3) == QLatin1String("ICMS");
        if (pai == QLatin1String("ide") && nome == QLatin1String("finNFe"))
            finNFe = texto;
        else if (pai == QLatin1String("ide") && nome == QLatin1String("mod"))
            modelo = texto;
        else if (pai == QLatin1String("prod") && nome == QLatin1String("vProd"))
            item.vProd = numero(texto);
        else if (pai == QLatin1String("prod") && nome == QLatin1String("indTot"))
            item.indTot = texto;
        else if (grupoICMS && nome == QLatin1String("CST"))
            item.cst = texto;
        else if (grupoICMS && nome == QLatin1String("vBC"))
            item.vBC = numero(texto);
        else if (grupoICMS && nome == QLatin1String("pICMS"))
            item.pICMS = numero(texto);
        else if (grupoICMS && nome == QLatin1String("vICMS"))
            item.vICMS = numero(texto);
        else if (pai == QLatin1String("ICMSTot"))
            total[nome] = numero(texto);
    }
    // The model is tested only after the reading, so a text that isn't a note of these two models
    // passes as breaking no rule, even if an item was found wrong on the way.
    if (modelo != QLatin1String("55") && modelo != QLatin1String("65"))
        return {};
    if (icms.cStat)
        return icms;
    // A total that the note leaves out counts as a default Decimal, the same value the sums start
    // from.
    const auto t = [&total](const char* nome) { return total.value(QString::fromLatin1(nome)); };
    if (somaBC != t("vBC"))
        return {531, QStringLiteral("Rejeição: Total da BC ICMS difere do somatório dos itens")};
    if (somaProd != t("vProd"))
        return {564, QStringLiteral("Rejeição: Total do Produto / Serviço difere do somatório dos itens")};
    const Decimal esperado = t("vProd") - t("vDesc") + t("vST") + t("vFCPST") + t("vFrete") + t("vSeg") + t("vOutro")
                             + t("vII") + t("vIPI") + t("vIPIDevol") - t("vICMSDeson");
    // Goods 100.00, discount 10.00 and relieved ICMS 5.00, with nothing else, give 85.00 expected;
    // a note total of 85.00 or 90.00 passes and 86.00 is refused.
    if (t("vNF") != esperado && t("vNF") != esperado + t("vICMSDeson"))
        return {610, QStringLiteral("Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.")};
    return {};
}

}  // namespace

// The id is padded to two digits, so codes for ids up to 99 differ only there and have the same
// length: 10 letters, 2 digits and 26 letters make 38 characters, of which the first 36 are kept.
QString AutoridadeFalsa::CodigoCSC(int id) { return QStringLiteral("SEGREDOCSC%1ABCDEFGHIJKLMNOPQRSTUVWXYZ").arg(id, 2, 10, QLatin1Char('0')).left(36); }

AutoridadeFalsa::AutoridadeFalsa()
{
    // The callback holds this object's address, so the object must stay where it is for as long as
    // the server may call it.
    m_servidor.definirGerador([this](const PedidoHttp& p) { return Responder(p); });
}

// Writes the services table as the lines of an INI file, with the addresses leading back to this
// server. The SVC-RS sections use hostSVRS with the same port, so requests to the contingency
// authority reach the same fake under another host name.
QStringList AutoridadeFalsa::TabelaServicos(const QString& hostSVRS) const
{
    const QString base = m_servidor.url(QString());
    const QString baseRS = QStringLiteral("https://%1:%2").arg(hostSVRS).arg(m_servidor.porta());
    QStringList t;
    // Writes one section: its heading, the extra lines, the services and a closing blank line. The
    // section's name is part of each address, so the path recorded in a Pedido tells which section
    // the client used: NfeStatusServico_4.00 of NFe_SP_H ends in /NFe_SP_H/NfeStatusServico4.00.
    const auto secao = [&](const QString& nome, const QString& raiz, bool nfce, const QStringList& extra) {
        t << QLatin1Char('[') + nome + QLatin1Char(']') << extra;
        for (const char* versao : {"3.10", "4.00"}) {
            const QString v = QString::fromLatin1(versao);
            for (const char* s : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                  "NfeInutilizacao", "NfeRecepcao", "NfeRetRecepcao"})
                t << QString::fromLatin1(s) + QLatin1Char('_') + v + QLatin1Char('=') + raiz + QLatin1Char('/')
                         + nome + QLatin1Char('/') + QString::fromLatin1(s) + v;
        }
        t << QStringLiteral("NfeConsultaCadastro_2.00=") + raiz + QLatin1Char('/') + nome + QStringLiteral("/Cadastro")
          << QStringLiteral("RecepcaoEvento_1.00=") + raiz + QLatin1Char('/') + nome + QStringLiteral("/RecepcaoEvento")
          << QStringLiteral("EventoEPEC_1.00=") + raiz + QLatin1Char('/') + nome + QStringLiteral("/EventoEPEC")
          << QStringLiteral("AdministrarCSCNFCe_1.00=") + raiz + QLatin1Char('/') + nome + QStringLiteral("/CscNFCe")
          << QStringLiteral("NFeDistribuicaoDFe_1.01=") + raiz + QLatin1Char('/') + nome + QStringLiteral("/DistDFe");
        // Consumer note addresses go only into sections that ask for them; NFCe_AN_H doesn't.
        if (nfce)
            t << QStringLiteral("URL-QRCode=https://www.homologacao.nfce.teste/qrcode")
              << QStringLiteral("URL-ConsultaNFCe=https://www.homologacao.nfce.teste/consulta");
        t << QString();
    };
    secao(QStringLiteral("NFCe_SP_H"), base, true, {});
    secao(QStringLiteral("NFe_SP_H"), base, false, {});
    // This section names another one, written at the end of the table, which gives its own SOAP
    // action for the status service. That action still contains "StatusServico", so PelaAcao
    // recognises it.
    secao(QStringLiteral("NFe_BA_H"), base, false, {QStringLiteral("SoapAction=SOAP_TESTE_BA")});
    secao(QStringLiteral("NFe_MT_H"), base, false, {});
    secao(QStringLiteral("NFe_RS_H"), base, false, {});
    secao(QStringLiteral("NFCe_RS_H"), base, true, {});
    secao(QStringLiteral("NFe_SVC-AN_H"), base, false, {});
    secao(QStringLiteral("NFe_SVC-RS_H"), baseRS, false, {});
    secao(QStringLiteral("NFCe_SVC-RS_H"), baseRS, true, {});
    secao(QStringLiteral("NFe_AN_H"), base, false, {});
    secao(QStringLiteral("NFCe_AN_H"), base, false, {});
    t << QStringLiteral("[SOAP_TESTE_BA]")
      << QStringLiteral("NfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/acaoDaTabela")
      << QString();
    return t;
}

namespace {

// A note with one of these statuses is settled: neither the file nor a later submission replaces
// its record, and sending its key again is answered as a duplicate.
bool autorizadora(int cStat)
{
    return cStat == 100 || cStat == 150;
}

// The statuses of a denied note. A denial gets a protocol number like an authorisation, but it
// doesn't settle the record: a later status may replace it.
bool denegadora(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

}  // namespace

// Reads the file at once, so notes that an earlier fake left there are known from the start. Notes
// this object already held are not written to it; only those registered from now on are.
void AutoridadeFalsa::GuardarNotasEm(const QString& arquivo)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_arquivoNotas = arquivo;
    LerArquivoNotas();
}

// Merges the file into the notes in memory. The caller must hold m_mutex. No file name, or a file
// that can't be opened yet, simply adds nothing.
void AutoridadeFalsa::LerArquivoNotas()
{
    QFile f(m_arquivoNotas);
    if (m_arquivoNotas.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    // One note a line, "key digest [status]", in the order received; a line a kill cut short (no line
    // end) is no note.
    QList<QByteArray> linhas = f.readAll().split('\n');
    // The piece after the last line end is empty when the file is complete and the broken line
    // otherwise, so it is dropped in both cases. An empty file gives one empty piece, which leaves
    // no lines.
    linhas.removeLast();
    for (const QByteArray& linha : std::as_const(linhas)) {
        const QList<QByteArray> campos = linha.trimmed().split(' ');
        // Lines of another shape are skipped without an error; an access key has 44 characters.
        if ((campos.size() != 2 && campos.size() != 3) || campos.at(0).size() != 44)
            continue;
        const QString chave = QString::fromLatin1(campos.at(0));
        Registro& r = m_notas[chave];
        // Later lines replace earlier ones until the key is authorised: 528 and then 100 gives
        // 100, and a 301 after that is ignored. A line without a status counts as 100.
        if (autorizadora(r.cStat))
            continue;
        r = {QString::fromLatin1(campos.at(1)), campos.size() == 3 ? campos.at(2).toInt() : 100};
    }
}

// Records what became of each note, in memory and, if a file is set, as lines added to it. The two
// lists run in parallel, and a note with no entry in status gets 0. The caller must hold m_mutex.
void AutoridadeFalsa::Registrar(const QList<Nota>& notas, const QList<int>& status)
{
    QByteArray linhas;
    for (qsizetype i = 0; i < notas.size(); ++i) {
        const Nota& n = notas[i];
        Registro& r = m_notas[n.chave];
        // An authorised note keeps its first digest and status and is not written a second time.
        if (autorizadora(r.cStat))
            continue;
        r = {n.digest, status.value(i)};
        linhas += n.chave.toLatin1() + ' ' + n.digest.toLatin1() + ' ' + QByteArray::number(r.cStat) + '\n';
    }
    if (m_arquivoNotas.isEmpty() || linhas.isEmpty())
        return;
    // One write of whole lines: the fakes sharing the file never interleave them.
    QFile f(m_arquivoNotas);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        f.write(linhas);
}

// When on, a query answers by what was recorded for the key instead of 100 for whatever key is
// asked, and a submission also looks in the shared file for keys authorised by another fake.
void AutoridadeFalsa::SituacaoPelasNotas(bool sim)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_situacaoPelasNotas = sim;
}

// Made from the key alone, so each answer, and each fake sharing the notes, gives the same number
// for a note without storing it: a key ending in 12345 gives 135240000012345. Keys with the same
// last five digits share a number.
QString AutoridadeFalsa::NumeroProtocolo(const QString& chave)
{
    return QStringLiteral("1352400000") + chave.right(5);
}

// Each service has its own queue, and each request for that service uses up one scenario, in the
// order they were added.
void AutoridadeFalsa::roteirizar(Servico servico, const Cenario& cenario)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_roteiros[servico].push_back(cenario);
}

// Returns a copy made under the lock, so the caller can go through it while more requests arrive.
QList<AutoridadeFalsa::Pedido> AutoridadeFalsa::pedidos() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pedidos;
}

QList<AutoridadeFalsa::Pedido> AutoridadeFalsa::pedidos(Servico servico) const
{
    QList<Pedido> r;
    // Goes through the other overload, which does the locking; taking m_mutex here as well would
    // block forever.
    for (const Pedido& p : pedidos())
        if (p.servico == servico)
            r << p;
    return r;
}

// Handles one HTTP request from raw body to raw answer. What it understood of the request is kept
// in a Pedido for the tests to look at, even when the scenario then loses the answer.
RespostaHttp AutoridadeFalsa::Responder(const PedidoHttp& http)
{
    Pedido p;
    p.envelope = QString::fromUtf8(http.corpo);
    p.caminho = QString::fromLatin1(http.caminho);
    p.certificadoCliente = http.certificadoCliente;
    // SOAP 1.2 carries the action as a parameter of Content-Type and SOAP 1.1 in a header of its
    // own. The first is preferred, and acaoNoContentType records which one was found. Quotes are
    // left out in both cases, so tests compare the bare action.
    thread_local const QRegularExpression acaoTipo(QStringLiteral("action\\s*=\\s*\"?([^\";]+)\"?"));
    const QRegularExpressionMatch m = acaoTipo.match(QString::fromLatin1(http.cabecalho("Content-Type")));
    if (m.hasMatch()) {
        p.acao = m.captured(1);
        p.acaoNoContentType = true;
    } else {
        p.acao = QString::fromLatin1(http.cabecalho("SOAPAction"));
        p.acao.remove(QLatin1Char('"'));
    }
    QString corpo = Conteudo(p.envelope, QStringLiteral("Body"));
    QString conteudo;
    if (PrimeiroElemento(corpo, p.elementoCorpo, conteudo)) {
        // The compressed form carries the message as Base64 of gzip data. If it can't be unpacked
        // the message is empty, and the service can then be told only by the action.
        if (p.elementoCorpo == QLatin1String("nfeDadosMsgZip"))
            conteudo = QString::fromUtf8(Gunzip(QByteArray::fromBase64(conteudo.trimmed().toLatin1())));
        QString raiz, dentro;
        // Some requests put nfeDadosMsg inside an element named after the operation; that extra
        // layer is removed, so dados starts at the message itself in both forms.
        if (PrimeiroElemento(conteudo, raiz, dentro) && raiz == QLatin1String("nfeDadosMsg"))
            conteudo = dentro;
        p.dados = conteudo;
        QString interno;
        PrimeiroElemento(conteudo, p.raiz, interno);
    }
    p.servico = p.acao.isEmpty() ? PelaRaiz(p.raiz) : PelaAcao(p.acao);
    if (p.servico == Servico::Desconhecido)
        p.servico = PelaRaiz(p.raiz);

    Cenario c;
    {
        // The lock covers only the queue and is released before Documento, which takes the same
        // mutex for several services. With nothing queued, c stays a default scenario.
        std::lock_guard<std::mutex> g(m_mutex);
        std::deque<Cenario>& fila = m_roteiros[p.servico];
        if (!fila.empty()) {
            c = fila.front();
            fila.pop_front();
        }
    }
    RespostaHttp r;
    // In these two modes the client gets no document. Unless perdidoNaIda is set the request still
    // takes effect: a valid note sent this way is recorded as authorised although its sender never
    // hears of it, and sending it again gets 204.
    const bool perdida = c.transporte == Transporte::Lento || c.transporte == Transporte::Fechado;
    // The answer is lost after the request was processed, unless the request itself was; processed
    // before the request is seen received, so that a test that waits for it finds it processed.
    if (perdida && !c.perdidoNaIda)
        Documento(p.servico, p, c);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_pedidos << p;
    }
    switch (c.transporte) {
    case Transporte::Lento: r.modo = RespostaHttp::Modo::Silencio; return r;
    case Transporte::Fechado: r.modo = RespostaHttp::Modo::Fechar; return r;
    // Returns before Documento is called, so with an empty answer no note is recorded.
    case Transporte::Vazio: r.corpo.clear(); return r;
    default: break;
    }
    // The lost modes have returned by now, so Documento, which changes the notes and the receipts,
    // runs at most once per request.
    QString doc = Documento(p.servico, p, c);
    // The document then travels as text inside the result element, and the client has to unescape
    // it before parsing.
    if (c.escapado)
        doc = Escapar(doc);
    const QString resultado = c.prefixado ? QStringLiteral("ns2:nfeResultMsg") : QStringLiteral("nfeResultMsg");
    const QString ns = c.prefixado ? QStringLiteral(" xmlns:ns2=\"") : QStringLiteral(" xmlns=\"");
    QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>");
    // The document is there and the request was processed, but under an element that isn't the
    // expected result.
    if (c.transporte == Transporte::SemResultado)
        envelope += QStringLiteral("<outraCoisa>") + doc + QStringLiteral("</outraCoisa>");
    else
        envelope += QLatin1Char('<') + resultado + ns + kNS + QStringLiteral("/wsdl/\">") + doc + QStringLiteral("</")
                    + resultado + QLatin1Char('>');
    envelope += QStringLiteral("</soap:Body></soap:Envelope>");
    r.corpo = envelope.toUtf8();
    return r;
}

QString AutoridadeFalsa::Protocolo(const QString& chave, const QString& digVal, int cStat, const Cenario& c) const
{
    // Also true for the denials: all of these carry a protocol number, while rejections don't.
    const bool autorizada = cStat == 100 || cStat == 110 || cStat == 150 || cStat == 301 || cStat == 302 || cStat == 303;
    QString motivo = !c.xMotivo.isEmpty() ? c.xMotivo
                     : cStat == 100   ? QStringLiteral("Autorizado o uso da NF-e")
                     : cStat == 110   ? QStringLiteral("Uso Denegado")
                                      : QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso");
    QString t = QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic>"
                               "<chNFe>%2</chNFe><dhRecbto>%3</dhRecbto>")
                    .arg(chave.left(15), chave, kDh);
    if (autorizada)
        t += QStringLiteral("<nProt>%1</nProt>").arg(NumeroProtocolo(chave));
    // The scenario can replace the note's digest to make the protocol disagree with the note. A
    // note without a digest gets no digVal, even if the scenario gives one.
    if (!digVal.isEmpty())
        t += QStringLiteral("<digVal>") + (c.digVal.isEmpty() ? digVal : c.digVal) + QStringLiteral("</digVal>");
    t += QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo>").arg(cStat).arg(motivo);
    if (!c.xMsg.isEmpty())
        t += QStringLiteral("<cMsg>1</cMsg><xMsg>") + c.xMsg + QStringLiteral("</xMsg>");
    return t + QStringLiteral("</infProt></protNFe>");
}

// The callback runs with m_mutex held, before the answer goes out, so it must not call the methods
// of this object that lock, such as pedidos or roteirizar. It comes for each authorising protocol
// built for a submission or a receipt, so asking for the same receipt twice calls it twice; a
// query by key doesn't.
void AutoridadeFalsa::aoAutorizar(std::function<void(const QString& chave)> aviso)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_aoAutorizar = std::move(aviso);
}

QString AutoridadeFalsa::ProtocoloNota(const Nota& nota, int cStat, const Cenario& c) const
{
    // Under m_mutex, as every caller holds it.
    if (m_aoAutorizar && autorizadora(StatusNota(nota, cStat)))
        m_aoAutorizar(nota.chave);
    // A broken rule shows only where the script would authorise with 100; a scripted refusal or
    // denial keeps its own status and text.
    if (cStat != 100 || nota.regra == 0)
        return Protocolo(nota.chave, nota.digest, cStat, c);
    // Works on a copy, so the reason of this note's refusal doesn't spread to the other notes of
    // the batch.
    Cenario recusa = c;
    recusa.xMotivo = nota.motivo;
    return Protocolo(nota.chave, nota.digest, nota.regra, recusa);
}

// The status a note really ends with: a note breaking rule 528 gets 528 when 100 was scripted, but
// 110 stays 110 and 150 stays 150. Registrar and ProtocoloNota both rely on it, so the record and
// the answer agree.
int AutoridadeFalsa::StatusNota(const Nota& nota, int cStat)
{
    return cStat == 100 && nota.regra != 0 ? nota.regra : cStat;
}

// Builds the answer of one service. In the scenario a cStat of 0 or an empty xMotivo means the
// service's usual one. Submissions, receipts and queries lock m_mutex in here, so the caller must
// not hold it.
QString AutoridadeFalsa::Documento(Servico servico, const Pedido& p, const Cenario& c)
{
    const QString cUF = Campo(p.dados, "cUF").isEmpty() ? QStringLiteral("35") : Campo(p.dados, "cUF");
    const QString raizNS = QStringLiteral(" versao=\"4.00\" xmlns=\"") + kNS + QStringLiteral("\">");
    const auto motivo = [&c](const char* padrao) { return c.xMotivo.isEmpty() ? QString::fromUtf8(padrao) : c.xMotivo; };
    // The scripted status of the note or event at position i. The last one repeats for those
    // beyond the list: 100 and 301 scripted for three notes give 100, 301, 301. An empty list
    // means 100 for all.
    const auto statusProt = [&c](qsizetype i) {
        return c.cStatProt.isEmpty() ? 100 : c.cStatProt.value(i, c.cStatProt.last());
    };
    switch (servico) {
    case Servico::Status: {
        const int cStat = c.cStat ? c.cStat : 107;
        QString t = QStringLiteral("<retConsStatServ") + raizNS
                    + QStringLiteral("<tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<cUF>%3</cUF><dhRecbto>%4</dhRecbto><tMed>%5</tMed>")
                          .arg(cStat)
                          .arg(motivo("Servico em Operacao"), cUF, c.dhRecbto.isEmpty() ? kDh : c.dhRecbto)
                          .arg(c.tMed);
        if (!c.xMsg.isEmpty())
            t += QStringLiteral("<xObs>") + c.xMsg + QStringLiteral("</xObs>");
        return t + QStringLiteral("</retConsStatServ>");
    }
    case Servico::Autorizacao: {
        QList<Nota> notas;
        // Lazy, so that a batch of several notes is split into one match per note.
        thread_local const QRegularExpression reNota(QStringLiteral("<NFe\\b.*?</NFe>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = reNota.globalMatch(p.dados); it.hasNext();) {
            const QString nfe = it.next().captured(0);
            thread_local const QRegularExpression reId(QStringLiteral("Id=\"NFe(\\d{44})\""));
            const QRegularExpressionMatch id = reId.match(nfe);
            const Regra regra = RegraViolada(nfe);
            notas << Nota{id.captured(1), Campo(nfe, "DigestValue"), regra.cStat, regra.motivo};
        }
        const bool sincrono = Campo(p.dados, "indSinc") == QLatin1String("1");
        // A synchronous request is answered at once with 104 and a protocol; otherwise the batch
        // is only received, 103, and the client must come back with the receipt.
        const int cStat = c.cStat ? c.cStat : (sincrono ? 104 : 103);
        QString t = QStringLiteral("<retEnviNFe") + raizNS
                    + QStringLiteral("<tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<cUF>%3</cUF><dhRecbto>%4</dhRecbto>")
                          .arg(cStat)
                          .arg(cStat == 104 ? motivo("Lote processado") : motivo("Lote recebido com sucesso"), cUF, kDh);
        // Held until the answer is complete, so that looking for duplicates, recording the notes
        // and numbering the receipt are one step for requests arriving together. ProtocoloNota
        // needs it too.
        std::lock_guard<std::mutex> g(m_mutex);
        // A key already authorised is refused before any other rule, and its first protocol stays.
        bool lido = false;
        for (Nota& n : notas) {
            // The file is read again at most once per batch, and only when a key isn't already
            // known here as authorised.
            if (!autorizadora(m_notas.value(n.chave).cStat) && m_situacaoPelasNotas && !lido) {
                LerArquivoNotas();
                lido = true;
            }
            if (autorizadora(m_notas.value(n.chave).cStat))
                n = Nota{n.chave, n.digest, 204,
                         QStringLiteral("Rejeicao: Duplicidade de NF-e [nProt:%1][dhAut: %2]").arg(NumeroProtocolo(n.chave), kDh)};
        }
        // The status each note's protocol gives: a synchronous batch answers its first note, a batch
        // received answers them all when its receipt is asked.
        QList<int> status;
        // With 104 and two notes scripted as 100 the list is 100, 0; with 103 it is 100, 100.
        // Another batch status, such as a refusal of the whole batch, gives 0 for all of them.
        for (qsizetype i = 0; i < notas.size(); ++i)
            status << ((cStat == 104 && i == 0) || cStat == 103 ? StatusNota(notas[i], statusProt(i)) : 0);
        // Comes before the protocols are built, so that a note is already recorded, in the file
        // too, when the aoAutorizar callback hears of it.
        Registrar(notas, status);
        if (cStat == 103) {
            // The counter is padded to eight digits, which makes the receipt 15 digits long; the
            // first is 351000000000001.
            const QString recibo = QStringLiteral("3510000%1").arg(++m_recibos, 8, 10, QLatin1Char('0'));
            // Keeps the notes with the rules found broken now, along with the scripted statuses,
            // so the receipt query needs no second check. Entries are not removed, and a receipt
            // may be asked for repeatedly.
            m_lotes[recibo] = notas;
            m_statusPorRecibo[recibo] = c.cStatProt;
            t += QStringLiteral("<infRec><nRec>%1</nRec><tMed>1</tMed></infRec>").arg(recibo);
        } else if (cStat == 104 && !notas.isEmpty()) {
            t += ProtocoloNota(notas[0], statusProt(0), c);
        }
        return t + QStringLiteral("</retEnviNFe>");
    }
    case Servico::RetAutorizacao: {
        const QString recibo = Campo(p.dados, "nRec");
        const int cStat = c.cStat ? c.cStat : 104;
        QString t = QStringLiteral("<retConsReciNFe") + raizNS
                    + QStringLiteral("<tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><nRec>%1</nRec><cStat>%2</cStat>"
                                     "<xMotivo>%3</xMotivo><cUF>%4</cUF><dhRecbto>%5</dhRecbto>")
                          .arg(recibo)
                          .arg(cStat)
                          .arg(cStat == 105 ? motivo("Lote em processamento") : motivo("Lote processado"), cUF, kDh);
        if (!c.xMsg.isEmpty())
            t += QStringLiteral("<cMsg>1</cMsg><xMsg>") + c.xMsg + QStringLiteral("</xMsg>");
        // Only a processed batch carries protocols; 105, still in process, leaves the receipt to
        // be asked for again. An unknown receipt gives 104 with no notes.
        if (cStat == 104) {
            std::lock_guard<std::mutex> g(m_mutex);
            const QList<Nota> notas = m_lotes.value(recibo);
            // The statuses scripted for this query come first, then those scripted with the
            // submission, then 100 for all.
            const QList<int> roteiro = c.cStatProt.isEmpty() ? m_statusPorRecibo.value(recibo) : c.cStatProt;
            // The message has already been written for the batch, so it is cleared to keep it from
            // being repeated in each protocol.
            Cenario semMsg = c;
            semMsg.xMsg.clear();
            QList<int> status;
            for (qsizetype i = 0; i < notas.size(); ++i) {
                const int st = roteiro.isEmpty() ? 100 : roteiro.value(i, roteiro.last());
                t += ProtocoloNota(notas[i], st, semMsg);
                status << StatusNota(notas[i], st);
            }
            // The receipt's own script decides what became of its notes.
            if (!c.cStatProt.isEmpty())
                Registrar(notas, status);
        }
        return t + QStringLiteral("</retConsReciNFe>");
    }
    case Servico::Consulta: {
        const QString chave = Campo(p.dados, "chNFe");
        const bool cancelada = c.cancelamentoEvento || c.cancelamentoAntigo;
        Registro registro;
        bool pelasNotas = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // The recorded notes decide only when the scenario fixes neither a status nor a
            // cancellation.
            pelasNotas = m_situacaoPelasNotas && !c.cStat && !cancelada;
            // The file is read only for a key not held here; what is already in memory for the key
            // is used as it is.
            if (pelasNotas && !m_notas.contains(chave))
                LerArquivoNotas();
            registro = m_notas.value(chave);
        }
        // The note's own protocol: the status it was given (an authorisation or a denial).
        const int cStatProt = pelasNotas && denegadora(registro.cStat) ? registro.cStat : 100;
        // First match wins: the scripted status, 101 for a cancellation, 100 for an authorised
        // note or when the records aren't consulted, the note's own denial, and 217, not found,
        // for the rest. So a key recorded with 528 is answered with 217, as a rejected note isn't
        // in the authority's base.
        const int cStat = c.cStat                                                          ? c.cStat
                          : cancelada                                                      ? 101
                          : !pelasNotas || autorizadora(registro.cStat)                    ? 100
                          : denegadora(registro.cStat)                                     ? registro.cStat
                                                                                           : 217;
        const bool comProtocolo = cStat == 100 || cStat == 101 || cStat == 110 || cStat == 150 || cStat == 151 || cStat == 155
                                  || (pelasNotas && denegadora(cStat));
        QString t = QStringLiteral("<retConsSitNFe") + raizNS
                    + QStringLiteral("<tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<cUF>%3</cUF><dhRecbto>%4</dhRecbto><chNFe>%5</chNFe>")
                          .arg(cStat)
                          .arg(cStat == 100                      ? motivo("Autorizado o uso da NF-e")
                               : cStat == 101                    ? motivo("Cancelamento de NF-e homologado")
                               : pelasNotas && denegadora(cStat) ? motivo("Uso Denegado")
                                                                 : motivo("Rejeicao: NF-e nao consta na base de dados da SEFAZ"),
                               chave.left(2), kDh, chave);
        if (comProtocolo) {
            // The scripted reason belongs to the query's own status; without it the protocol
            // inside states the reason for its own.
            Cenario semMotivo = c;
            semMotivo.xMotivo.clear();
            // A key with no recorded digest gets a fixed one, so the protocol still has its
            // digVal.
            t += Protocolo(chave, registro.digest.isEmpty() ? QStringLiteral("ZGlnZXN0ZGFub3Rh") : registro.digest, cStatProt,
                           semMotivo);
        }
        if (c.cancelamentoAntigo)
            t += QStringLiteral("<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic>"
                                "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>%1</cUF><chNFe>%2</chNFe>"
                                "<dhRecbto>2024-03-06T09:00:00-03:00</dhRecbto><nProt>135240000099999</nProt></infCanc>"
                                "</retCancNFe>")
                     .arg(chave.left(2), chave);
        // Independent of the older form above, and a scenario may ask for both. The issuer's CNPJ
        // is cut from the key, 14 digits from position 6, and the protocol being cancelled is the
        // one NumeroProtocolo gives for this key.
        if (c.cancelamentoEvento)
            t += QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111%101\">"
                                "<cOrgao>%2</cOrgao><tpAmb>2</tpAmb><CNPJ>%3</CNPJ><chNFe>%1</chNFe>"
                                "<dhEvento>2024-03-06T09:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                                "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                                "<descEvento>Cancelamento</descEvento><nProt>1352400000%4</nProt>"
                                "<xJust>Venda cancelada pelo cliente</xJust></detEvento></infEvento></evento>"
                                "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic>"
                                "<cOrgao>%2</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                                "<chNFe>%1</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                                "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-06T09:01:02-03:00</dhRegEvento>"
                                "<nProt>135240000088888</nProt></infEvento></retEvento></procEventoNFe>")
                     .arg(chave, chave.left(2), chave.mid(6, 14), chave.right(5));
        return t + QStringLiteral("</retConsSitNFe>");
    }
    case Servico::Inutilizacao: {
        const int cStat = c.cStat ? c.cStat : 102;
        // The answer's Id reuses the first 15 digits of the request's, after its "ID" letters.
        const QString id = QRegularExpression(QStringLiteral("Id=\"(ID\\d+)\"")).match(p.dados).captured(1);
        QString t = QStringLiteral("<retInutNFe") + raizNS + QStringLiteral("<infInut Id=\"ID%1\">").arg(id.mid(2, 15))
                    + QStringLiteral("<tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<cUF>%3</cUF>")
                          .arg(cStat)
                          .arg(cStat == 102 ? motivo("Inutilizacao de numero homologado")
                                            : motivo("Rejeicao: Numeracao ja inutilizada"),
                               cUF);
        // The range is repeated from the request, so the client can match the answer with what it
        // asked for.
        for (const char* campo : {"ano", "CNPJ", "mod", "serie", "nNFIni", "nNFFin"})
            t += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(campo), Campo(p.dados, campo));
        t += QStringLiteral("<dhRecbto>%1</dhRecbto>").arg(kDh);
        if (cStat == 102)
            t += QStringLiteral("<nProt>135240000077777</nProt>");
        return t + QStringLiteral("</infInut></retInutNFe>");
    }
    case Servico::Cadastro: {
        const int cStat = c.cStat ? c.cStat : 111;
        const QString uf = Campo(p.dados, "UF");
        QString t = QStringLiteral("<retConsCad versao=\"2.00\" xmlns=\"") + kNS
                    + QStringLiteral("\"><infCons><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<UF>%3</UF><CNPJ>11222333000181</CNPJ><dhCons>%4</dhCons><cUF>%5</cUF>")
                          .arg(cStat)
                          .arg(cStat == 112 ? motivo("Consulta cadastro com mais de uma ocorrencia")
                                            : motivo("Consulta cadastro com uma ocorrencia"),
                               uf, kDh, cUF.isEmpty() ? QStringLiteral("35") : cUF);
        // Status 112 means more than one registration, so two are listed, their IE ending in 0 and
        // 1.
        for (int i = 0; i < (cStat == 112 ? 2 : 1); ++i)
            t += QStringLiteral("<infCad><IE>11004249011%1</IE><CNPJ>11222333000181</CNPJ><UF>%2</UF><cSit>1</cSit>"
                                "<indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>EMPRESA TESTE LTDA</xNome>"
                                "</infCad>")
                     .arg(i)
                     .arg(uf);
        return t + QStringLiteral("</infCons></retConsCad>");
    }
    case Servico::Evento: {
        const int cStat = c.cStat ? c.cStat : 128;
        QString t = QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"") + kNS
                    + QStringLiteral("\"><idLote>%1</idLote><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cOrgao>%2</cOrgao>"
                                     "<cStat>%3</cStat><xMotivo>%4</xMotivo>")
                          .arg(Campo(p.dados, "idLote"), Campo(p.dados, "cOrgao"))
                          .arg(cStat)
                          .arg(cStat == 128 ? motivo("Lote de Evento Processado") : motivo("Rejeicao: Lote de evento invalido"));
        // A refused batch has no result for its single events.
        if (cStat == 128) {
            QStringList resultados;
            const QRegularExpression reEvento(QStringLiteral("<infEvento\\b.*?</infEvento>"),
                                              QRegularExpression::DotMatchesEverythingOption);
            qsizetype i = 0;
            for (auto it = reEvento.globalMatch(p.dados); it.hasNext(); ++i) {
                const QString ev = it.next().captured(0);
                // 100 is what statusProt gives when nothing is scripted and has no meaning for an
                // event, so it becomes 135, registered. A script such as 100, 573 registers the
                // first event and refuses the second.
                const int st = statusProt(i) == 100 ? 135 : statusProt(i);
                const bool registrado = st == 135 || st == 136 || st == 155;
                QString r = QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic>"
                                           "<cOrgao>%1</cOrgao><cStat>%2</cStat><xMotivo>%3</xMotivo><chNFe>%4</chNFe>"
                                           "<tpEvento>%5</tpEvento><nSeqEvento>%6</nSeqEvento>")
                                .arg(Campo(ev, "cOrgao"))
                                .arg(st)
                                .arg(registrado ? QStringLiteral("Evento registrado e vinculado a NF-e")
                                                : QStringLiteral("Rejeicao: Duplicidade de evento"),
                                     Campo(ev, "chNFe"), Campo(ev, "tpEvento"), Campo(ev, "nSeqEvento"));
                // The position gives each event its own protocol number, starting at
                // 135240000100001; the remainder keeps the seconds to one digit, from 00 to 09.
                if (registrado)
                    r += QStringLiteral("<dhRegEvento>2024-03-05T08:11:0%1-03:00</dhRegEvento><nProt>13524000010000%2</nProt>")
                             .arg(i % 10)
                             .arg(i + 1);
                resultados << r + QStringLiteral("</infEvento></retEvento>");
            }
            // The results then come in the opposite order to the events, each still with its own
            // number and time, so only the key, type and sequence tell which event a result
            // belongs to.
            if (c.retornoInvertido)
                std::reverse(resultados.begin(), resultados.end());
            t += resultados.join(QString());
        }
        return t + QStringLiteral("</retEnvEvento>");
    }
    case Servico::CSC: {
        const int indOp = Campo(p.dados, "indOp").toInt();
        // Without a scripted status the operation decides: 1 lists the codes, 2 creates one, and
        // other values, a missing indOp included, revoke. The 150 here means a successful listing
        // and has nothing to do with autorizadora.
        const int cStat = c.cStat ? c.cStat : (indOp == 1 ? 150 : indOp == 2 ? 151 : 152);
        const QString padrao = cStat == 150   ? QStringLiteral("Consulta de CSC realizada")
                               : cStat == 151 ? QStringLiteral("Novo CSC gerado")
                               : cStat == 152 ? QStringLiteral("CSC revogado")
                               : cStat == 153 ? QStringLiteral("Nenhum CSC ativo")
                                              : QStringLiteral("Rejeicao: Operacao nao permitida");
        QString t = QStringLiteral("<retAdmCscNFCe versao=\"1.00\" xmlns=\"") + kNS
                    + QStringLiteral("\"><tpAmb>2</tpAmb><indOp>%1</indOp><cStat>%2</cStat><xMotivo>%3</xMotivo>")
                          .arg(indOp)
                          .arg(cStat)
                          .arg(c.xMotivo.isEmpty() ? padrao : c.xMotivo);
        const auto dados = [](const QString& id, const QString& codigo) {
            return QStringLiteral("<dadosCsc><idCsc>%1</idCsc><codigoCsc>%2</codigoCsc></dadosCsc>").arg(id, codigo);
        };
        // Codes 1 and 2 are the active ones, 3 is the new one, and a revocation repeats the id and
        // code of the request. They come from CodigoCSC, so tests can compute the expected value;
        // other statuses carry no code.
        if (cStat == 150)
            t += dados(QStringLiteral("000001"), CodigoCSC(1)) + dados(QStringLiteral("000002"), CodigoCSC(2));
        else if (cStat == 151)
            t += dados(QStringLiteral("000003"), CodigoCSC(3));
        else if (cStat == 152)
            t += dados(Campo(p.dados, "idCsc"), Campo(p.dados, "codigoCsc"));
        return t + QStringLiteral("</retAdmCscNFCe>");
    }
    case Servico::Distribuicao: {
        // The usual status follows the scenario's documents: 137 with none, 138 with at least one.
        // A scripted status doesn't hold the documents back.
        const int cStat = c.cStat ? c.cStat : (c.documentos.isEmpty() ? 137 : 138);
        QString t = QStringLiteral("<retDistDFeInt versao=\"1.01\" xmlns=\"") + kNS
                    + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>FALSA-1.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                     "<dhResp>%3</dhResp><ultNSU>%4</ultNSU><maxNSU>%5</maxNSU>")
                          .arg(cStat)
                          .arg(cStat == 137   ? motivo("Nenhum documento localizado")
                               : cStat == 138 ? motivo("Documento localizado")
                                              : motivo("Rejeicao: Consumo Indevido"),
                               kDh, c.ultNSU, c.maxNSU);
        if (!c.documentos.isEmpty()) {
            t += QStringLiteral("<loteDistDFeInt>");
            for (const DocumentoDistribuido& d : c.documentos) {
                // The damaged package is still valid Base64, so the client decodes it without
                // trouble and fails only when it tries to unpack it.
                const QByteArray pacote = d.danificado ? QByteArrayLiteral("isto nao e gzip") : Gzip(d.xml.toUtf8());
                t += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                         .arg(d.NSU, d.schema, QString::fromLatin1(pacote.toBase64()));
            }
            t += QStringLiteral("</loteDistDFeInt>");
        }
        return t + QStringLiteral("</retDistDFeInt>");
    }
    // The scenario supplies the whole answer here; without one the result element is empty.
    case Servico::Generico: return c.documento;
    case Servico::Desconhecido: break;
    }
    // Reached when neither the action nor the root names a known service; the client still gets a
    // well-formed envelope, with content it can't take for a result.
    return QStringLiteral("<desconhecido/>");
}

}  // namespace testsupport
