/*
 * Runs the NF-e and NFC-e operations (sending, events, cancellation, queries, distribution,
 * printing, e-mail) and builds the texts they need, such as schema names, contingency keys and QR
 * Code addresses. A typical operation checks its input, fills in a service object held by
 * m_webServices, executes it and hands the service's message to GerarException on failure. Notes
 * come from m_notasFiscais, while events pass through one shared batch, EventoNFe(), which
 * correction letters and cancellations empty and refill before calling EnviarEvento. The printer
 * component is linked in both directions, and SetDANFE keeps the two pointers in step.
 */
#include "VOZaNFe.h"

#include "VOZaNFeNotasFiscais.h"
#include "VOZaNFeWebServices.h"
#include "vovConsultasNFe.h"
#include "vovEnvEventoNFe.h"
#include "vovNFe.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

#include <PastaPrograma.h>

#include <Relogio.h>

#include <openssl/evp.h>

#include <QRegularExpression>

namespace {

// Hexadecimal of the characters' Latin-1 bytes, two digits per character: "2024" gives "32303234".
QString Hexa(const QString& texto) { return QString::fromLatin1(texto.toLatin1().toHex().toUpper()); }

// The 20 bytes of the SHA-1 digest as 40 upper-case hexadecimal digits.
QString Sha1Hexa(const QByteArray& dados)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), size_t(dados.size()), md, &tamanho, EVP_sha1(), nullptr) != 1)
        throw ZIZOrUDiZavirevir(QStringLiteral("Falha ao calcular o hash do QR Code"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(tamanho)).toHex().toUpper());
}

// Rounds halves up before the value becomes text, so 10.005 goes out as 10.01.
QString DuasCasas(const plat::Decimal& v) { return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTexto(); }

}  // namespace

// A blank setting means the pdf folder under the program's own; a configured path comes back
// trimmed but with no slash added, so callers that append a file name must add one.
QString TVOZaNFeDANFEBase::PathPDF() const
{
    const QString pasta = m_pathPDF.trimmed();
    return pasta.isEmpty() ? plat::PastaPrograma() + QStringLiteral("pdf/") : pasta;
}

// Leaving through SetDANFE clears the component's pointer to this printer, which would otherwise
// dangle.
TVOZaNFeDANFEBase::~TVOZaNFeDANFEBase()
{
    if (FVOZaNFe)
        FVOZaNFe->SetDANFE(nullptr);
}

TCartaCorrecao::TCartaCorrecao() : m_cce(std::make_unique<TEventoNFe>()) {}
TCartaCorrecao::~TCartaCorrecao() = default;

// Notes and services exist from the start and hold a reference to this component; the correction
// letter, event and voiding models are made on first use.
TVOZaNFe::TVOZaNFe(QObject* AOwner)
    : TVOZaDFe(AOwner), m_notasFiscais(std::make_unique<TNotasFiscais>(*this)),
      m_webServices(std::make_unique<TWebServices>(*this))
{
}

// Created on the first call and the same object from then on, so what a caller fills in is what
// EnviarCartaCorrecao later reads.
TCartaCorrecao& TVOZaNFe::CartaCorrecao() const
{
    if (!m_cartaCorrecao)
        m_cartaCorrecao = std::make_unique<TCartaCorrecao>();
    return *m_cartaCorrecao;
}

// The batch shared by EnviarEvento, EnviarCartaCorrecao, Cancelamento and EnviarEmailEvento. A
// caller's pending events are lost when a correction letter or a cancellation is sent, as both
// empty it first.
TEventoNFe& TVOZaNFe::EventoNFe() const
{
    if (!m_eventoNFe)
        m_eventoNFe = std::make_unique<TEventoNFe>();
    return *m_eventoNFe;
}

TinutNFe& TVOZaNFe::InutNFe() const
{
    if (!m_inutNFe)
        m_inutNFe = std::make_unique<TinutNFe>();
    return *m_inutNFe;
}

// In the order of construction; the services go last, as they may still reach the notes.
TVOZaNFe::~TVOZaNFe()
{
    // The printer may outlive this component, so its back pointer is cleared before anything is
    // torn down.
    SetDANFE(nullptr);
    m_notasFiscais.reset();
    m_cartaCorrecao.reset();
    m_eventoNFe.reset();
    m_inutNFe.reset();
    m_webServices.reset();
}

// Keeps the link one to one: after the call the old printer points to no component, and the new
// one points here and is held by no other.
void TVOZaNFe::SetDANFE(TVOZaNFeDANFEBase* valor)
{
    if (valor == m_danfe)
        return;
    if (m_danfe)
        m_danfe->FVOZaNFe = nullptr;
    m_danfe = nullptr;
    if (valor) {
        // A printer still attached elsewhere is released by its former owner first; otherwise two
        // components would hold it and its destructor would notify only one. The release also
        // clears FVOZaNFe, so it must come before the assignment below.
        if (valor->FVOZaNFe)
            valor->FVOZaNFe->SetDANFE(nullptr);
        valor->FVOZaNFe = this;
        m_danfe = valor;
    }
}

bool TVOZaNFe::Enviar(const QString& ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    // Cleared before the size checks, so a refused batch does not leave the previous send's state
    // behind to be taken for its own.
    m_webServices->Enviar().Clear();
    m_webServices->Retorno().Clear();
    const qsizetype quantidade = m_notasFiscais->Count();
    if (quantidade <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
        return false;
    }
    // A batch holds 1 to 50 notes; 51 is refused before anything is signed.
    if (quantidade > 50) {
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }
    // Signing comes before validation because the NF-e schema requires the Signature element.
    m_notasFiscais->Assinar();
    m_notasFiscais->Validar();
    const bool resultado = m_webServices->Envia(ALote, Sincrono, Zipado);
    // Printing goes by each note's own confirmation and not by the batch result, so the accepted
    // notes of a partly rejected batch are still printed.
    if (m_danfe && Imprimir)
        for (qsizetype i = 0; i < m_notasFiscais->Count(); ++i) {
            NotaFiscal& nota = (*m_notasFiscais)[i];
            if (nota.Confirmada())
                nota.Imprimir();
        }
    return resultado;
}

bool TVOZaNFe::Enviar(int ALote, bool Imprimir, bool Sincrono, bool Zipado)
{
    return Enviar(QString::number(ALote), Imprimir, Sincrono, Zipado);
}

// Completes the events in place from the loaded notes and sends them as one batch of 1 to 20. The
// values filled in stay in EventoNFe() after the send.
bool TVOZaNFe::EnviarEvento(int idLote)
{
    TInfEventoCollection& eventos = EventoNFe().Evento;
    const qsizetype quantidade = eventos.Count();
    if (quantidade <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    if (quantidade > 20) {
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }
    TNFeEnvEvento& servico = m_webServices->EnvEvento();
    // The service is cleared before the batch number is set, so that the clearing cannot undo it.
    servico.Clear();
    servico.idLote = idLote;
    for (qsizetype i = 0; i < quantidade; ++i) {
        TInfEvento& ev = eventos[i].InfEvento;
        // Zero means that the caller gave no sequence number; the first event of its type on a
        // note is number 1.
        if (ev.nSeqEvento == 0)
            ev.nSeqEvento = 1;
        // The configured environment replaces whatever the caller or a copied correction letter
        // carried.
        ev.tpAmb = Configuracoes().WebServices().Ambiente();
        // Without loaded notes there is nothing to complete from, so issuer, key and protocol go
        // as the caller gave them.
        if (m_notasFiscais->Count() == 0)
            continue;
        NotaFiscal* nota = nullptr;
        // An event without a key belongs to the first loaded note; with several notes loaded,
        // events for the others must bring their keys.
        if (ev.chNFe.trimmed().isEmpty()) {
            nota = m_notasFiscais->Items(0);
        } else {
            // Reduced to digits so that a prefix or spacing in the event's key does not prevent
            // the match. Once notes are loaded, a key that matches none of them stops the whole
            // batch before sending.
            const QString chave = SoDigitos(ev.chNFe);
            for (qsizetype n = 0; n < m_notasFiscais->Count() && !nota; ++n)
                if ((*m_notasFiscais)[n].NumID() == chave)
                    nota = m_notasFiscais->Items(n);
            if (!nota) {
                GerarException(QStringLiteral("Não existe NFe com a chave [") + chave + QStringLiteral("] carregada"));
                return false;
            }
        }
        // From here on only blank fields are filled; a value set by the caller stands.
        if (ev.CNPJ.trimmed().isEmpty())
            ev.CNPJ = nota->NFe().Emit.CNPJCPF;
        if (ev.chNFe.trimmed().isEmpty())
            ev.chNFe = nota->NumID();
        // A cancellation must name the authorization protocol. It is taken from the event, then
        // from the note's stored authorization, and as a last resort asked of the authority, so
        // the extra query happens only when both are blank.
        if (ev.tpEvento == teCancelamento && ev.detEvento.nProt.trimmed().isEmpty()) {
            ev.detEvento.nProt = nota->NFe().procNFe.nProt;
            if (ev.detEvento.nProt.trimmed().isEmpty()) {
                TNFeConsulta& consulta = m_webServices->Consulta();
                consulta.SetNFeChave(ev.chNFe);
                if (!consulta.Executar()) {
                    GerarException(consulta.Msg());
                    return false;
                }
                ev.detEvento.nProt = consulta.Protocolo;
            }
        }
    }
    if (!servico.Executar()) {
        GerarException(servico.Msg());
        return false;
    }
    return true;
}

bool TVOZaNFe::EnviarCartaCorrecao(int idLote)
{
    // Replaces the shared batch with copies of the letters. EnviarEvento completes the copies, so
    // the caller's letters stay as they were and can be sent again.
    EventoNFe().Evento.Clear();
    const TInfEventoCollection& cartas = CartaCorrecao().CCe().Evento;
    for (qsizetype i = 0; i < cartas.Count(); ++i) {
        const TInfEvento& carta = cartas[i].InfEvento;
        TInfEvento& ev = EventoNFe().Evento.Add()->InfEvento;
        ev.id = carta.id;
        ev.SetcOrgao(carta.cOrgao());
        ev.tpAmb = carta.tpAmb;
        ev.CNPJ = carta.CNPJ;
        ev.chNFe = carta.chNFe;
        ev.dhEvento = carta.dhEvento;
        // Forced, whatever type the letter's own event carries.
        ev.tpEvento = teCCe;
        ev.nSeqEvento = carta.nSeqEvento;
        ev.versaoEvento = carta.versaoEvento;
        ev.detEvento.versao = carta.detEvento.versao;
        ev.detEvento.descEvento = carta.detEvento.descEvento;
        ev.detEvento.SetxCondUso(carta.detEvento.xCondUso());
        ev.detEvento.xCorrecao = carta.detEvento.xCorrecao;
    }
    return EnviarEvento(idLote);
}

// Cancels the loaded notes one by one: query, build a single event, send. The first failure ends
// the loop, and notes handled before it stay cancelled.
bool TVOZaNFe::Cancelamento(const QString& AJustificativa, int ALote)
{
    if (m_notasFiscais->Count() == 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
        return false;
    }
    TNFeConsulta& consulta = m_webServices->Consulta();
    for (qsizetype i = 0; i < m_notasFiscais->Count(); ++i) {
        NotaFiscal& nota = (*m_notasFiscais)[i];
        // The query comes first because the event below takes its key and protocol from the
        // answer.
        consulta.SetNFeChave(nota.NumID());
        if (!consulta.Executar()) {
            GerarException(consulta.Msg());
            return false;
        }
        // Emptied for each note, so every send carries one event; all of them go under the same
        // batch number.
        EventoNFe().Evento.Clear();
        TInfEvento& ev = EventoNFe().Evento.Add()->InfEvento;
        ev.CNPJ = nota.NFe().Emit.CNPJCPF;
        // The first two digits of an access key are the state code: a key starting with 3524 gives
        // 35.
        ev.SetcOrgao(consulta.NFeChave().left(2).toInt());
        ev.dhEvento = plat::Agora();
        ev.tpEvento = teCancelamento;
        ev.chNFe = consulta.NFeChave();
        ev.detEvento.nProt = consulta.Protocolo;
        ev.detEvento.xJust = AJustificativa;
        try {
            EnviarEvento(ALote);
        } catch (const std::exception&) {
            // The authority's reason says more than the local text, but only when it answered: after a
            // transport error the reason is empty, and the original message is the one to show.
            const QString motivo = m_webServices->EnvEvento().xMotivo;
            if (motivo.trimmed().isEmpty())
                throw;
            GerarException(motivo);
            return false;
        }
    }
    return true;
}

bool TVOZaNFe::Consultar(const QString& AChave)
{
    if (m_notasFiscais->Count() == 0 && AChave.trimmed().isEmpty()) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
        return false;
    }
    TNFeConsulta& consulta = m_webServices->Consulta();
    if (!AChave.trimmed().isEmpty()) {
        // A key given by the caller takes precedence over the loaded notes, which are unloaded
        // even if the query then fails.
        m_notasFiscais->Clear();
        consulta.SetNFeChave(AChave);
        consulta.Executar();
        return true;
    }
    for (qsizetype i = 0; i < m_notasFiscais->Count(); ++i) {
        consulta.SetNFeChave((*m_notasFiscais)[i].NumID());
        consulta.Executar();
    }
    return true;
}

bool TVOZaNFe::Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                          int ANumFinal)
{
    // The document model comes from the configuration and not from the caller, so it must be set
    // to NF-e or NFC-e before numbers are voided.
    m_webServices->Inutiliza(ACNPJ, AJustificativa, AAno, Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                             ANumFinal);
    return true;
}

bool TVOZaNFe::AdministrarCSC(const QString& ARaizCNPJ, TvovIndOperacao AIndOP, int AIdCSC, const QString& ACodigoCSC)
{
    TAdministrarCSCNFCe& servico = m_webServices->AdministrarCSCNFCe();
    servico.RaizCNPJ = ARaizCNPJ;
    servico.indOp = AIndOP;
    servico.IdCSC = AIdCSC;
    servico.CodigoCSC = ACodigoCSC;
    if (!servico.Executar()) {
        GerarException(servico.Msg());
        return false;
    }
    return true;
}

bool TVOZaNFe::DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                               const QString& AchNFe)
{
    // The service object is reused between calls, so all three selectors are assigned, blank ones
    // included; otherwise one from an earlier request would narrow this one. The three variants
    // below pass a single selector and leave the other two empty.
    TDistribuicaoDFe& servico = m_webServices->DistribuicaoDFe();
    servico.cUFAutor = AcUFAutor;
    servico.CNPJCPF = ACNPJCPF;
    servico.ultNSU = AultNSU;
    servico.NSU = ANSU;
    servico.chNFe = AchNFe;
    if (!servico.Executar()) {
        GerarException(servico.Msg());
        return false;
    }
    return true;
}

bool TVOZaNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, QString(), QString());
}

bool TVOZaNFe::DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, QString(), ANSU, QString());
}

bool TVOZaNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, QString(), QString(), AchNFe);
}

// The one place that checks for a printer: the four print methods below go through it and so throw
// when none is attached.
TVOZaNFeDANFEBase& TVOZaNFe::DANFEAssociado()
{
    if (!m_danfe) {
        const QString msg = QStringLiteral("Componente DANFE não associado.");
        bool tratado = false;
        // The log handler's answer is not looked at: the exception follows even if it marks the
        // error as handled.
        FazerLog(QStringLiteral("ERRO: ") + msg, tratado);
        throw ZIZOrUDiZavirevir(msg);
    }
    return *m_danfe;
}

void TVOZaNFe::ImprimirEvento() { DANFEAssociado().ImprimirEVENTO(nullptr); }
void TVOZaNFe::ImprimirEventoPDF() { DANFEAssociado().ImprimirEVENTOPDF(nullptr); }
void TVOZaNFe::ImprimirInutilizacao() { DANFEAssociado().ImprimirINUTILIZACAO(nullptr); }
void TVOZaNFe::ImprimirInutilizacaoPDF() { DANFEAssociado().ImprimirINUTILIZACAOPDF(nullptr); }

void TVOZaNFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                           const QString& NomeArq, const QStringList& sReplyTo)
{
    SetStatus(stNFeEmail);
    // The status returns to idle on both paths, and the bare rethrow passes the original exception
    // on unchanged.
    try {
        TVOZaDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamNFe, NomeArq, sReplyTo);
    } catch (...) {
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

void TVOZaNFe::EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                                 const QStringList& sCC, const QStringList& Anexos, const QStringList& sReplyTo)
{
    // Without an event there is no file to name: refused as the send refuses it, before printing.
    if (EventoNFe().Evento.Count() == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return;
    }
    QStringList anexos = Anexos;
    // Printing comes before the send because it produces the file to attach. It also throws when
    // no printer is attached, so m_danfe cannot be null on the next line.
    ImprimirEventoPDF();
    // The path is rebuilt from the digits of the first event's id and has to match the name the
    // printer gave the file. Other events of the batch add no attachment of their own.
    anexos << CaminhoComBarra(m_danfe->PathPDF()) + SoDigitos(EventoNFe().Evento[0].InfEvento.id)
                  + QStringLiteral("-procEventoNFe.pdf");
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, nullptr, QString(), sReplyTo);
}

// Recognizes the document by its first matching group tag, tested in this order; a text with none
// of them is taken for a NF-e. The tags are searched without their closing bracket because
// attributes follow the name.
TSchemaNFe TVOZaNFe::IdentificaSchema(const QString& AXML)
{
    if (AXML.contains(QLatin1String("<infNFe")))
        return schNfe;
    if (AXML.contains(QLatin1String("<infCanc")))
        return schcancNFe;
    if (AXML.contains(QLatin1String("<infInut")))
        return schInutNFe;
    if (AXML.contains(QLatin1String("<infEvento"))) {
        const QString abre = QStringLiteral("<tpEvento>");
        const qsizetype i = AXML.indexOf(abre);
        // The closing tag is searched from the opening one on. If either is missing the type stays
        // empty and the event falls through to schEnvCCe, as does any code not listed below.
        const qsizetype f = i < 0 ? -1 : AXML.indexOf(QLatin1String("</tpEvento>"), i);
        const QString tipo = f < 0 ? QString() : AXML.mid(i + abre.size(), f - i - abre.size()).trimmed();
        if (tipo == QLatin1String("110111"))
            return schEnvEventoCancNFe;
        if (tipo == QLatin1String("210200") || tipo == QLatin1String("210210") || tipo == QLatin1String("210220")
            || tipo == QLatin1String("210240"))
            return schEnvConfRecebto;
        if (tipo == QLatin1String("110140"))
            return schEnvEPEC;
        return schEnvCCe;
    }
    return schNfe;
}

// Builds a numeric key of 36 digits: state 2, emission type 1, recipient 14, total 14, ICMS flag
// 1, ST flag 1, day 2, which makes 35, and then a check digit.
QString TVOZaNFe::GerarChaveContingencia(const TNFe& FNFe)
{
    const bool exterior = FNFe.Dest.EnderDest.UF.trimmed().compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0;
    QString chave;
    // The state is the start of the municipality code, 3550308 giving 35: the recipient's for an
    // outgoing note, the issuer's otherwise. A recipient abroad has no such code and gets 99.
    if (exterior)
        chave = QStringLiteral("99");
    else
        chave = QString::number(FNFe.Ide.tpNF == tnSaida ? FNFe.Dest.EnderDest.cMun : FNFe.Emit.EnderEmit.cMun).left(2);
    // Only these four contingency types put their own code in the key; any other type counts as 0.
    switch (FNFe.Ide.tpEmis) {
    case teContingencia:
    case teFSDA:
    case teSVCAN:
    case teSVCRS: chave += TipoEmissaoToStr(FNFe.Ide.tpEmis); break;
    default: chave += QLatin1Char('0'); break;
    }
    // Padded on the left to 14, so an 11-digit CPF gets three leading zeros; a recipient abroad is
    // all zeros.
    chave += exterior ? QString(14, QLatin1Char('0')) : FNFe.Dest.CNPJCPF.trimmed().rightJustified(14, QLatin1Char('0'));
    // The total goes in cents without a separator: 1234.56 becomes 123456 and then 00000000123456.
    const plat::Decimal centavos =
        FNFe.Total.ICMSTot.vNF.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima) * plat::Decimal(100);
    chave += QString::number(centavos.parteInteira()).rightJustified(14, QLatin1Char('0'));
    // In both flags 1 means that the tax has a value and 2 that it is zero.
    chave += FNFe.Total.ICMSTot.vICMS.ehZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += FNFe.Total.ICMSTot.vST.ehZero() ? QLatin1Char('2') : QLatin1Char('1');
    chave += FNFe.Ide.dEmi.toString(QStringLiteral("dd"));

    // Modulo 11 weights, one per digit, running 2 to 9 from the right and starting over. Their
    // count must stay equal to the length of the key before the check digit.
    static const QString kPesos = QStringLiteral("43298765432987654329876543298765432");
    int digito = 0;
    static const QRegularExpression kSoDigitos(QStringLiteral("^\\d{35}$"));
    // A part that is too long or holds a non-digit breaks the 35-digit form; the sum is then
    // skipped and the check digit stays 0.
    if (kSoDigitos.match(chave).hasMatch()) {
        int soma = 0;
        for (int i = 0; i < 35; ++i)
            soma += chave.at(i).digitValue() * kPesos.at(i).digitValue();
        const int resto = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0; a
        // remainder of 2 gives 9.
        digito = resto <= 1 ? 0 : 11 - resto;
    }
    return chave + QString::number(digito);
}

void TVOZaNFe::SetStatus(TStatusVOZaNFe novo)
{
    // Setting the same status again raises no event. The new value is stored before the handler
    // runs, so a handler that reads the status sees it.
    if (novo == m_status)
        return;
    m_status = novo;
    if (OnStatusChange)
        OnStatusChange(*this);
}

// Under SVC contingency the service addresses are those of the virtual authority and not of the
// issuer's state, so its name replaces the state's in the lookup.
QString TVOZaNFe::UFParaServico(const QString& UF) const
{
    auto* eu = const_cast<TVOZaNFe*>(this);
    switch (eu->Configuracoes().Geral().FormaEmissao()) {
    case teSVCAN: return QStringLiteral("SVC-AN");
    case teSVCRS: return QStringLiteral("SVC-RS");
    default: return UF;
    }
}

void TVOZaNFe::LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                  QString& SoapAction)
{
    TConfiguracoesNFe& conf = Configuracoes();
    // Versao goes into the lookup holding the configured version. The three texts are emptied so
    // that nothing of an earlier service remains if the lookup finds none.
    Versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    TVOZaDFe::LerServicoDeParams(GetNomeModeloDFe(), UFParaServico(conf.WebServices().UF()), conf.WebServices().Ambiente(),
                                 LayOutToServico(LayOutServico), Versao, URL, Servico, SoapAction);
}

QString TVOZaNFe::LerVersaoDeParams(TLayOut LayOutServico)
{
    TConfiguracoesNFe& conf = Configuracoes();
    const double versao = TVOZaDFe::LerVersaoDeParams(GetNomeModeloDFe(), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                                                      LayOutToServico(LayOutServico), VersaoDFToDbl(conf.Geral().VersaoDF()));
    // Two decimals, as the layouts write their versions: 4 becomes "4.00".
    return QString::number(versao, 'f', 2);
}

std::unique_ptr<TConfiguracoes> TVOZaNFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoesNFe>(this); }

QString TVOZaNFe::GetNomeModeloDFe() const
{
    auto* eu = const_cast<TVOZaNFe*>(this);
    return eu->Configuracoes().Geral().ModeloDF() == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString TVOZaNFe::GetNameSpaceURI() const { return QStringLiteral("http://www.portalfiscal.inf.br/nfe"); }

QString TVOZaNFe::SchemaDoServico(const QString& nomeServico) const { return ServicoToSchema(nomeServico); }

QString TVOZaNFe::GerarNomeArqSchema(TLayOut layOut, double versaoServico)
{
    const QString schema = SchemaDoServico(LayOutToServico(layOut));
    // A service without a schema gives an empty name and no search is made.
    return schema.isEmpty() ? QString() : LocalizarArquivoSchema(schema, versaoServico);
}

QString TVOZaNFe::GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico)
{
    // Zero means no version is known for the service, and no file name can be built without one.
    if (VersaoServico == 0)
        return QString();
    // A separator is added only when the configured folder lacks one; a trailing backslash counts
    // too. An empty setting leaves the name relative.
    QString pasta = Configuracoes().Arquivos().PathSchemas();
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    QString nome = SchemaEventoToStr(ASchemaEventoNFe);
    // The EPEC schemas differ by model, so the name gets the model before the version: for NFC-e
    // and version 1 it ends in "NFCe_v1.00.xsd".
    if (ASchemaEventoNFe == schEnvEPEC)
        nome += Configuracoes().Geral().ModeloDF() == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    return pasta + nome + QStringLiteral("_v") + QString::number(VersaoServico, 'f', 2) + QStringLiteral(".xsd");
}

bool TVOZaNFe::CstatConfirmada(int valor)
{
    switch (valor) {
    case 100: case 110: case 150: case 301: case 302: case 303: return true;
    default: return false;
    }
}

bool TVOZaNFe::CstatProcessado(int valor) { return CstatConfirmada(valor); }

// Shares no code with CstatConfirmada, so a status cannot count as both confirmed and cancelled;
// keep the two lists apart when adding codes.
bool TVOZaNFe::CstatCancelada(int valor)
{
    switch (valor) {
    case 101: case 135: case 151: case 155: return true;
    default: return false;
    }
}

// Version 3.10 qualifies except for NFC-e in state 13, where NF-e still does; 4.00 qualifies for
// every model and state, and other versions do not.
bool TVOZaNFe::EhAutorizacao(TvovVersaoDF versao, TvovModeloDF modelo, int UFCodigo)
{
    if (versao == ve310)
        return modelo != moNFCe || UFCodigo != 13;
    return versao == ve400;
}

TvovVersaoQrCode TVOZaNFe::AjustarVersaoQRCode(TvovVersaoQrCode versaoQRCode, TvovVersaoDF versaoXML)
{
    // Relies on the versions being declared in ascending order. Layouts before 4.00 have no choice
    // of QR Code version; from 4.00 on, anything but veqr200 falls back to veqr100.
    if (versaoXML < ve400)
        return veqr000;
    return versaoQRCode == veqr200 ? veqr200 : veqr100;
}

int TVOZaNFe::VersaoQRNumero(double versao)
{
    bool ok = false;
    const TvovVersaoDF versaoDF = DblToVersaoDF(ok, versao);
    // The configured version is adjusted to the layout first, so both URL lookups and the
    // parameter format below work from the same number.
    return int(VersaoQrCodeToDbl(AjustarVersaoQRCode(Configuracoes().Geral().VersaoQRCode, versaoDF)));
}

QString TVOZaNFe::GetURLConsultaNFCe(int CUF, TvovTipoAmbiente tipoAmbiente, double versao)
{
    // The lookup names NFCe outright and so does not depend on the configured model.
    return LerURLDeParams(QStringLiteral("NFCe"), CodigoUFToUF(CUF), tipoAmbiente, QStringLiteral("URL-ConsultaNFCe"),
                          VersaoQRNumero(versao));
}

// Joins the state's base address, the parameters, the token number and a hash over them. Version 2
// separates bare values with bars; the older format uses named parameters.
QString TVOZaNFe::GetURLQRCode(int CUF, TvovTipoAmbiente tipoAmbiente, const QString& chaveNFe, const QString& destinatario,
                               const QDateTime& dataHoraEmissao, const plat::Decimal& valorTotalNF,
                               const plat::Decimal& valorTotalICMS, const QString& digestValue, double versao)
{
    const TGeralConfNFe& geral = Configuracoes().Geral();
    // Checked before anything is built, as the hash cannot be formed without the CSC nor the
    // address without its number.
    if (geral.CSC().isEmpty() || geral.IdCSC().isEmpty())
        throw ZIZOrUDiZavirevir(QStringLiteral("CSC/IdCSC não informado"));
    const int versaoQR = VersaoQRNumero(versao);
    const QString uf = CodigoUFToUF(CUF);
    const QString urlBase = LerURLDeParams(QStringLiteral("NFCe"), uf, tipoAmbiente, QStringLiteral("URL-QRCode"), versaoQR);
    QString chave;
    for (QChar c : chaveNFe)
        if (c.isDigit())
            chave += c;
    const QString dest = destinatario.trimmed();
    QString dataHexa = Hexa(DataHoraToXML(dataHoraEmissao) + ObterFusoHorarioUF(uf, dataHoraEmissao));
    QString digestHexa = Hexa(digestValue);
    // These three states get the hexadecimal in lower case. It has to be changed before the hash
    // is taken, because the hash covers the exact text of the parameters.
    if (CUF == 35 || CUF == 41 || CUF == 50) {
        dataHexa = dataHexa.toLower();
        digestHexa = digestHexa.toLower();
    }
    const int idToken = geral.IdCSC().toInt();
    // Token number 1 goes as "1" in version 2 and as "000001" in the older format.
    const QString token = versaoQR == 2 ? QString::number(idToken) : IntToStrComZeros(idToken, 6);
    const QString ambiente = TipoAmbienteToStr(tipoAmbiente);
    QString parametros;
    if (versaoQR == 2) {
        parametros = chave + QStringLiteral("|2|") + ambiente + QLatin1Char('|');
        // Version 2 carries just key, version and environment, unless the key's emission type is
        // 9: then day, total and digest are added.
        if (ExtrairTipoEmissaoChave(chave) == 9)
            parametros += dataHoraEmissao.toString(QStringLiteral("dd")) + QLatin1Char('|') + DuasCasas(valorTotalNF)
                          + QLatin1Char('|') + digestHexa + QLatin1Char('|');
    } else {
        parametros = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + ambiente;
        if (!dest.isEmpty())
            parametros += QStringLiteral("&cDest=") + dest;
        parametros += QStringLiteral("&dhEmi=") + dataHexa + QStringLiteral("&vNF=") + DuasCasas(valorTotalNF)
                      + QStringLiteral("&vICMS=") + DuasCasas(valorTotalICMS) + QStringLiteral("&digVal=") + digestHexa
                      + QStringLiteral("&cIdToken=");
    }
    // The CSC follows the token with no separator and enters only the hash, not the address.
    // Parameters and token must be the same text here and in the address, or the hash will not
    // match.
    const QString hash = Sha1Hexa((parametros + token + geral.CSC()).toLatin1());
    // Some base addresses already end in the parameter name, so "?p=" is added only when absent.
    // With token 1 the usual result ends in key|2|environment|1|hash.
    if (versaoQR == 2)
        return urlBase + (urlBase.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + parametros + token
               + QLatin1Char('|') + hash;
    // A base address that already has a query is continued with "&"; a second "?" would break it.
    return urlBase + (urlBase.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + parametros + token
           + QStringLiteral("&cHashQRCode=") + hash;
}
