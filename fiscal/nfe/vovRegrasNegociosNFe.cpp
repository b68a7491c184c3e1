/*
 * Runs the tax authority's rejection rules over a note and returns the message of each rule
 * broken, in the order checked. Validar clears the state, then runs the general rules, those of
 * the model (65 or 55), the download authorisations, the items, the totals and the payments. Items
 * must precede totals: Item fills m_somas and raises the three flags that Totais reads. A broken
 * rule adds its message and the run goes on, so one note can return many. Dates are measured
 * against m_recebimento, a reception time fixed in the constructor, not against the clock.
 */
#include "vovRegrasNegociosNFe.h"

#include <vovAuxiliar.h>
#include <vovConversao.h>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// The text that declares a product without a GTIN. TemGTIN treats it as no code, yet it counts as
// filled for rule 889, which rejects only a blank field.
const QString kSemGTIN = QStringLiteral("SEM GTIN");
const QString kExterior = QStringLiteral("EX");
constexpr int kMunicipioExterior = 9999999;
constexpr int kGLP = 210203001;
// The 64-bit type matters: 30 days are 2,592,000,000 ms, more than a 32-bit int can hold.
constexpr qint64 kDiaMs = 86400000;

// An unset date-time counts as the zero date of the layouts' origin, so an unset emission is far in
// the past and an unset entry into contingency is "zero".
QDateTime Momento(const QDateTime& d)
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return d.isValid() ? d : zero;
}

// A valid date-time equal to the origin counts as unset as well, so a zero date read from a layout
// behaves like one never assigned.
bool EhZero(const QDateTime& d) { return !d.isValid() || d == Momento(QDateTime()); }

// a minus b is more than 30 days.
bool MaisDe30Dias(const QDateTime& a, const QDateTime& b)
{
    // The difference is signed and exact to the millisecond, so the argument order gives the
    // direction: from 1 March 10:00 to 31 March 10:00 is not yet more than 30 days, one second
    // later is. An unset `b` lies in 1899 and makes the result true for a present-day `a`, which
    // is why callers test EhZero first where a blank is allowed.
    return Momento(b).msecsTo(Momento(a)) > 30 * kDiaMs;
}

bool Branco(const QString& s) { return s.trimmed().isEmpty(); }

bool TemGTIN(const QString& s) { return !Branco(s) && s.trimmed() != kSemGTIN; }

// The first two characters of the number's decimal text, read as a number (0 when not numeric).
int DoisPrimeiros(int numero) { return QString::number(numero).left(2).toInt(); }

bool Positivo(const plat::Decimal& v) { return v.sinal() > 0; }

// The length of this result tells a CPF (11 digits) from a CNPJ (14) in the rules below, so
// punctuation in the field does not change which check applies.
QString Digitos(const QString& s) { return SoDigitos(s).trimmed(); }

// The codes an NFC-e may carry, each a whole code: a part of one ("510") is no code.
bool CFOPdeNFCe(const QString& cfop)
{
    static const QStringList codigos =
        QStringLiteral("XXXX,5101,5102,5103,5104,5115,5405,5656,5667,5933").split(QLatin1Char(','));
    return codigos.contains(SoDigitos(cfop));
}

// CFOP codes starting with 3 are entries from abroad.
bool CFOPdeImportacao(const QString& cfop) { return SoDigitos(cfop).startsWith(QLatin1Char('3')); }

}  // namespace

// The reception time is set five minutes after `inicio`, which tolerates a clock running ahead:
// with `inicio` at 10:00 a note issued at 10:04 passes rule 703 and one issued at 10:06 does not.
// Whether the key matches the fields is worked out by the caller and only reported here.
TvovRegrasNegociosNFe::TvovRegrasNegociosNFe(const TNFe& nfe, int ufCodigo, TvovTipoAmbiente ambiente,
                                             TvovTipoEmissao formaEmissao, const QDateTime& inicio, bool chaveConfereComCampos)
    : m_nfe(nfe),
      m_ufCodigo(ufCodigo),
      m_ambiente(ambiente),
      m_formaEmissao(formaEmissao),
      m_recebimento(inicio.addSecs(300)),
      m_chaveConfere(chaveConfereComCampos)
{
}

QStringList TvovRegrasNegociosNFe::Validar()
{
    // Without this reset a second call on the same object would repeat the old messages and add
    // the items to the previous sums.
    m_erros.clear();
    m_combustivelOutraUF = m_faturamentoDireto = m_importacao = false;
    m_somas = Somas();
    Geral();
    // A model other than 65 or 55 gets just the rules common to both.
    if (m_nfe.Ide.modelo == 65)
        NFCe();
    else if (m_nfe.Ide.modelo == 55)
        NFe();
    Autorizados();
    Itens();
    Totais();
    Pagamentos();
    return m_erros;
}

// An empty list gives an empty text, with no heading, so the result can be tested for emptiness.
// Otherwise the heading and each message end in CRLF.
QString TvovRegrasNegociosNFe::Texto(int nNF, const QStringList& erros)
{
    if (erros.isEmpty())
        return QString();
    QString texto = QStringLiteral("Erro(s) nas Regras de negócios da nota: ") + QString::number(nNF) + kCRLF;
    for (const QString& e : erros)
        texto += e + kCRLF;
    return texto;
}

// The condition is the violation, not the requirement: true adds the message. It is computed
// before the call, so anything that needs a guard must carry it inside the expression. The
// literals are read as UTF-8 to keep their accents.
void TvovRegrasNegociosNFe::Falha(bool condicao, const char* mensagem)
{
    if (condicao)
        m_erros << QString::fromUtf8(mensagem);
}

// Messages passed here must end in "[nItem: ", because the item number and the closing bracket are
// appended: item 3 ends as "[nItem: 3]".
void TvovRegrasNegociosNFe::FalhaItem(bool condicao, const TDetCollectionItem& det, const char* mensagem)
{
    if (condicao)
        m_erros << QString::fromUtf8(mensagem) + QString::number(det.Prod.nItem) + QLatin1Char(']');
}

void TvovRegrasNegociosNFe::Geral()
{
    const TIde& ide = m_nfe.Ide;
    const TEmit& emitente = m_nfe.Emit;
    const QDateTime dEmi = Momento(ide.dEmi);
    const bool scanOuSvc = ide.tpEmis == teSCAN || ide.tpEmis == teSVCAN || ide.tpEmis == teSVCRS;
    // m_formaEmissao is the emission form given to the constructor, ide.tpEmis the type written in
    // the note. The contingency rules below compare the two, so the similar names must not be
    // swapped.
    const bool formaSvc = m_formaEmissao == teSVCAN || m_formaEmissao == teSVCRS;
    const bool tpEmisSvc = ide.tpEmis == teSVCAN || ide.tpEmis == teSVCRS;

    Falha(m_nfe.infNFe.Versao() < 3.10, "701-Rejeição: Versão inválida");
    Falha(!m_chaveConfere, "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes");
    Falha(!ValidarCodigoNumerico(ide.cNF, ide.nNF), "897-Rejeição: Código numérico em formato inválido ");
    // This compares the issuer's municipality with the authorising state, while rule 273 further
    // down compares it with the state in the issuer's own address.
    Falha(QString::number(emitente.EnderEmit.cMun).left(2) != QString::number(m_ufCodigo),
          "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
    Falha(dEmi > m_recebimento, "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
    // A note without an emission date counts as issued in 1899, so it falls here as too late and
    // not under rule 703.
    Falha(MaisDe30Dias(m_recebimento, dEmi), "228-Rejeição: Data de Emissão muito atrasada");
    Falha(!ValidarChaveAcesso(m_nfe.infNFe.ID), "253-Rejeição: Digito Verificador da chave de acesso composta inválida");
    Falha(!ValidarCodigoMunicipio(ide.cMunFG), "270-Rejeição: Código Município do Fato Gerador: dígito inválido");
    Falha(DoisPrimeiros(ide.cMunFG) != UFToCodigoUF(emitente.EnderEmit.UF),
          "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente");
    // A note of type SCAN or SVC needs a contingency form, form SCAN needs a SCAN note, and an SVC
    // form needs an SVC note. Either SVC type satisfies either SVC form.
    Falha(scanOuSvc && m_formaEmissao == teNormal, "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC");
    Falha(ide.tpEmis != teSCAN && m_formaEmissao == teSCAN,
          "571-Rejeição: Tipo de Emissão informado diferente de 3 para contingência SCAN");
    Falha(formaSvc && !tpEmisSvc, "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada");
    Falha(m_ambiente != ide.tpAmb,
          "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do ambiente do Web Service)");
    Falha((ide.procEmi == peAvulsaFisco || ide.procEmi == peAvulsaContribuinte) && ide.tpEmis != teNormal,
          "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido");
    // Normal emission must carry neither the reason nor the time of contingency; the next rule
    // requires the reason for the three types it names.
    Falha(ide.tpEmis == teNormal && (!ide.xJust.isEmpty() || !EhZero(ide.dhCont)),
          "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal");
    Falha((ide.tpEmis == teContingencia || ide.tpEmis == teFSDA || ide.tpEmis == teOffLine) && ide.xJust.isEmpty(),
          "557-A Justificativa de entrada em contingência deve ser informada");
    // An unset time counts as 1899 and cannot be later than reception, so no guard is needed. The
    // next rule does need one, or each note without contingency would look more than 30 days late.
    Falha(Momento(ide.dhCont) > m_recebimento, "558-Rejeição: Data de entrada em contingência posterior a data de recebimento");
    Falha(!EhZero(ide.dhCont) && MaisDe30Dias(m_recebimento, ide.dhCont),
          "569-Rejeição: Data de entrada em contingência muito atrasada");
    Falha(!CNPJouCPFEhValido(emitente.CNPJCPF), "207-Rejeição: CNPJ do emitente inválido");
    Falha(!ValidarCodigoMunicipio(emitente.EnderEmit.cMun), "272-Rejeição: Código Município do Emitente: dígito inválido");
    Falha(DoisPrimeiros(emitente.EnderEmit.cMun) != UFToCodigoUF(emitente.EnderEmit.UF),
          "273-Rejeição: Código Município do Emitente: difere da UF do emitente");
    Falha(emitente.IE.isEmpty(), "229-Rejeição: IE do emitente não informada");
    Falha(!IEEhValida(emitente.IE, emitente.EnderEmit.UF), "209-Rejeição: IE do emitente inválida ");
    // Only a number of 14 digits or more is tested as a CNPJ here. Shorter ones are tested as a
    // CPF in NFe, which runs for model 55.
    Falha(Digitos(m_nfe.Dest.CNPJCPF).size() > 13 && !CNPJEhValido(m_nfe.Dest.CNPJCPF), "208-Rejeição: CNPJ do destinatário inválido");

    // Pickup and delivery places go through the same three checks. The messages follow the order
    // abroad, check digit, state, and must stay in it to match the rule that reports them.
    Local(m_nfe.Retirada, {"513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
                           "276-Rejeição: Código Município do Local de Retirada: dígito inválido",
                           "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada"});
    Local(m_nfe.Entrega, {"515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
                          "278-Rejeição: Código Município do Local de Entrega: dígito inválido",
                          "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega"});

    const TTransporta& t = m_nfe.Transp.Transporta;
    const QString digitosT = Digitos(t.CNPJCPF);
    Falha(!Branco(t.CNPJCPF) && digitosT.size() > 13 && !CNPJEhValido(t.CNPJCPF), "542-Rejeição: CNPJ do Transportador inválido");
    Falha(!Branco(t.CNPJCPF) && digitosT.size() < 12 && !CPFEhValido(t.CNPJCPF), "543-Rejeição: CPF do Transportador inválido");
    // State registrations are validated by the rules of each state, so one given without a state
    // cannot be judged and the missing state gets its own message.
    Falha(!Branco(t.IE) && Branco(t.UF), "559-Rejeição: UF do Transportador não informada");
    Falha(!Branco(t.IE) && !IEEhValida(t.IE, t.UF), "544-Rejeição: IE do Transportador inválida");
}

// A place left blank passes: with UF and xMun empty none of the three conditions holds. For UF
// "SP" with municipality 3304557 the prefix 33 differs from 35, and the state message is added.
void TvovRegrasNegociosNFe::Local(const TLocal& local, const MensagensLocal& m)
{
    Falha(local.UF == kExterior && local.cMun != kMunicipioExterior, m.exterior);
    Falha(local.UF != kExterior && !local.xMun.isEmpty() && !ValidarCodigoMunicipio(local.cMun), m.digito);
    // Abroad the code is 9999999, which names no state.
    Falha(!local.UF.isEmpty() && local.UF != kExterior && local.cMun > 0 && DoisPrimeiros(local.cMun) != UFToCodigoUF(local.UF), m.uf);
}

void TvovRegrasNegociosNFe::NFCe()
{
    const TIde& ide = m_nfe.Ide;
    const TEmit& emitente = m_nfe.Emit;
    const TTransp& transp = m_nfe.Transp;
    const TTransporta& t = transp.Transporta;
    // Home delivery turns several rules around. Without it freight and carrier data are forbidden;
    // with it the carrier's document and name become mandatory, and an address is needed in either
    // the delivery place or the recipient.
    const bool entrega = ide.indPres == pcEntregaDomicilio;
    // The states without off-line contingency, and those forbidding home delivery (none yet).
    static const QStringList semOffLine{QStringLiteral("SP")};
    static const QStringList semEntrega{QStringLiteral("XX")};

    // The limit falls five minutes before `inicio`, since m_recebimento is already five minutes
    // after it: with `inicio` at 10:00, a normal note of 09:54 is late. The emission types not
    // listed, off-line contingency among them, are not held to this limit.
    Falha(Momento(ide.dEmi) < m_recebimento.addSecs(-600)
              && (ide.tpEmis == teNormal || ide.tpEmis == teSCAN || ide.tpEmis == teSVCAN || ide.tpEmis == teSVCRS),
          "704-Rejeição: NFC-e com Data-Hora de emissão atrasada");
    Falha(!EhZero(ide.dSaiEnt), "705-Rejeição: NFC-e com data de entrada/saída");
    Falha(ide.tpNF == tnEntrada, "706-Rejeição: NFC-e para operação de entrada");
    Falha(ide.idDest != doInterna, "707-NFC-e para operação interestadual ou com o exterior");
    Falha(ide.tpImp != tiNFCe && ide.tpImp != tiMsgEletronica, "709-Rejeição: NFC-e com formato de DANFE inválido");
    Falha(ide.tpEmis == teOffLine && semOffLine.contains(emitente.EnderEmit.UF), "712-Rejeição: NF-e com contingência off-line");
    Falha(ide.tpEmis == teSCAN, "782-Rejeição: NFC-e não é autorizada pelo SCAN");
    Falha(ide.tpEmis == teSVCAN || ide.tpEmis == teSVCRS, "783-Rejeição: NFC-e não é autorizada pela SVC");
    Falha(ide.finNFe != fnNormal, "715-Rejeição: Rejeição: NFC-e com finalidade inválida");
    Falha(ide.indFinal == cfNao, "716-Rejeição: NFC-e em operação não destinada a consumidor final");
    Falha(ide.indPres != pcPresencial && !entrega, "717-Rejeição: NFC-e em operação não presencial");
    Falha(entrega && semEntrega.contains(emitente.EnderEmit.UF), "785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF");
    Falha(ide.NFref.Count() > 0, "708-Rejeição: NFC-e não pode referenciar documento fiscal");
    Falha(!Branco(emitente.IEST), "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário");
    Falha(entrega && Branco(m_nfe.Entrega.xLgr) && Branco(m_nfe.Dest.EnderDest.xLgr),
          "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário");
    Falha(m_nfe.Dest.indIEDest != inNaoContribuinte, "789-Rejeição: NFC-e para destinatário contribuinte de ICMS");
    Falha(!Branco(m_nfe.Dest.IE), "729-Rejeição: NFC-e com informação da IE do destinatário");
    Falha(!Branco(m_nfe.Dest.ISUF), "730-Rejeição: NFC-e com Inscrição Suframa");
    Falha(transp.modFrete != mfSemFrete && !entrega, "753-Rejeição: NFC-e com Frete");
    Falha(!entrega && (!Branco(t.CNPJCPF) || !Branco(t.xNome) || !Branco(t.IE) || !Branco(t.xEnder) || !Branco(t.xMun) || !Branco(t.UF)),
          "754-Rejeição: NFC-e com dados do Transportador");
    Falha(entrega && (Branco(t.CNPJCPF) || Branco(t.xNome)), "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador");
    const TretTransp& r = transp.retTransp;
    Falha(Positivo(r.vServ) || Positivo(r.vBCRet) || Positivo(r.pICMSRet) || Positivo(r.vICMSRet) || !Branco(r.CFOP) || r.cMunFG > 0,
          "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte");
    Falha(!Branco(transp.veicTransp.placa) || !Branco(transp.veicTransp.UF) || !Branco(transp.veicTransp.RNTC),
          "756-Rejeição: NFC-e com dados do veículo de Transporte");
    Falha(transp.Reboque.Count() > 0, "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte");
    Falha(!Branco(transp.vagao), "758-Rejeição: NFC-e com dados do Vagão de Transporte");
    Falha(!Branco(transp.balsa), "759-Rejeição: NFC-e com dados da Balsa de Transporte");
    const TFat& fat = m_nfe.Cobr.Fat;
    Falha(!Branco(fat.nFat) || Positivo(fat.vOrig) || Positivo(fat.vDesc) || Positivo(fat.vLiq) || m_nfe.Cobr.Dup.Count() > 0,
          "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)");
    // Required here whatever the layout version, unlike for model 55, where the group depends on
    // it.
    Falha(m_nfe.pag.Count() == 0, "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento");
    const TCompra& c = m_nfe.compra;
    // Joining the three trimmed texts leaves something as soon as one of them is filled.
    Falha(!(c.xNEmp.trimmed() + c.xPed.trimmed() + c.xCont.trimmed()).isEmpty(),
          "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)");
    const TCana& cana = m_nfe.cana;
    Falha(!Branco(cana.safra) || !Branco(cana.ref) || cana.fordia.Count() > 0 || cana.deduc.Count() > 0,
          "763-Rejeição: NFC-e com dados de aquisição de Cana");
}

// The rules come in stages separated by early returns: first those of all versions, then those
// from version 4 on, last the billing rules for normal and complementary notes. A new rule must go
// above the return that would otherwise skip it.
void TvovRegrasNegociosNFe::NFe()
{
    const TIde& ide = m_nfe.Ide;
    const TEmit& emitente = m_nfe.Emit;
    const TDest& dest = m_nfe.Dest;
    const double versao = m_nfe.infNFe.Versao();
    const bool complementar = ide.finNFe == fnComplementar;
    const bool umaReferencia = ide.NFref.Count() == 1;

    // An unset date lies in 1899 and cannot be too far ahead, so this rule has no guard. The next
    // two test EhZero, because the field is optional and a blank would fail both.
    Falha(MaisDe30Dias(ide.dSaiEnt, m_recebimento), "504-Rejeição: Data de Entrada/Saída posterior ao permitido");
    Falha(!EhZero(ide.dSaiEnt) && MaisDe30Dias(m_recebimento, ide.dSaiEnt), "505-Rejeição: Data de Entrada/Saída anterior ao permitido");
    Falha(!EhZero(ide.dSaiEnt) && ide.dSaiEnt < Momento(ide.dEmi), "506-Rejeição: Data de Saída menor que a Data de Emissão");
    Falha(ide.tpImp == tiNFCe || ide.tpImp == tiMsgEletronica, "710-Rejeição: NF-e com formato de DANFE inválido");
    Falha(ide.tpEmis == teOffLine, "711-Rejeição: NF-e com contingência off-line");
    Falha(complementar && ide.NFref.Count() == 0, "254-Rejeição: NF-e complementar não possui NF referenciada");
    Falha(complementar && ide.NFref.Count() > 1, "255-Rejeição: NF-e complementar possui mais de uma NF referenciada");
    // The single reference is what makes index 0 valid; none or several were reported just above.
    if (complementar && umaReferencia) {
        const TNFrefCollectionItem& ref = ide.NFref[0];
        // A reference can be filled as RefNF or as RefNFP, and only the filled one is compared. In
        // the state check nNF above zero marks it as filled, so a reference using neither passes
        // both rules.
        Falha((!ref.RefNF.CNPJ.isEmpty() && ref.RefNF.CNPJ != emitente.CNPJCPF) || (!ref.RefNFP.CNPJCPF.isEmpty() && ref.RefNFP.CNPJCPF != emitente.CNPJCPF),
              "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada");
        const int uf = UFToCodigoUF(emitente.EnderEmit.UF);
        Falha((ref.RefNF.nNF > 0 && ref.RefNF.cUF != uf) || (ref.RefNFP.nNF > 0 && ref.RefNFP.cUF != uf),
              "678-Rejeição: NF referenciada com UF diferente da NF-e complementar");
    }
    Falha(ide.finNFe == fnDevolucao && ide.NFref.Count() == 0, "321-Rejeição: NF-e devolução não possui NF referenciada");
    Falha(ide.indPres == pcEntregaDomicilio, "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio");
    const QString digitosDest = Digitos(dest.CNPJCPF);
    // Takes over where rule 208 leaves off: up to 11 digits the number is a CPF. An empty document
    // passes here and is required only by the interstate rule below.
    Falha(!digitosDest.isEmpty() && digitosDest.size() <= 11 && !CPFEhValido(dest.CNPJCPF), "237-Rejeição: CPF do destinatário inválido");
    Falha(ide.idDest == doInterestadual && Branco(dest.CNPJCPF), "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF");
    Falha(ide.idDest == doInterna && !Branco(dest.idEstrangeiro) && ide.indFinal != cfConsumidorFinal,
          "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final");
    Falha(Branco(dest.xNome), "724-Rejeição: NF-e sem o nome do destinatário");
    Falha(Branco(dest.EnderDest.xLgr), "726-Rejeição: NF-e sem a informação de endereço do destinatário");
    Falha(dest.EnderDest.UF == kExterior && dest.EnderDest.cMun != kMunicipioExterior,
          "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior");
    Falha(ide.idDest == doExterior && dest.EnderDest.UF != kExterior, "727-Rejeição: Operação com Exterior e UF diferente de EX");
    Falha(ide.idDest == doInterestadual && dest.EnderDest.UF == kExterior, "771-Rejeição: Operação Interestadual e UF de destino com EX");
    // A buyer from another state standing at the counter still makes an internal operation, hence
    // the exception for presence.
    Falha(ide.idDest == doInterna && dest.EnderDest.UF != emitente.EnderEmit.UF && ide.indPres != pcPresencial,
          "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial");
    Falha(ide.idDest == doExterior && dest.indIEDest != inNaoContribuinte,
          "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS");
    // The payment group is mandatory from version 4 on and forbidden before it, so each note is
    // subject to exactly one of these two rules.
    Falha(versao >= 4 && m_nfe.pag.Count() == 0, "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento");
    Falha(versao < 4 && m_nfe.pag.Count() > 0, "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento");
    if (versao < 4)
        return;

    const TTransp& transp = m_nfe.Transp;
    Falha(ide.indPres == pcPresencialForaEstabelecimento && ide.NFref.Count() == 0,
          "864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada");
    Falha(ide.idDest == doInterestadual
              && (!Branco(transp.veicTransp.placa) || !Branco(transp.veicTransp.UF) || !Branco(transp.veicTransp.RNTC) || transp.Reboque.Count() > 0),
          "868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados");
    if (ide.finNFe != fnNormal && !complementar)
        return;

    const TFat& fat = m_nfe.Cobr.Fat;
    Falha(fat.vDesc > fat.vOrig, "895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura");
    // Compared exactly, with no tolerance: an original of 100 less a discount of 10 needs a net of
    // 90. A note without invoice data has zeros everywhere and passes.
    Falha(fat.vLiq != fat.vOrig - fat.vDesc, "896-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto");
    const TDupCollection& dups = m_nfe.Cobr.Dup;
    const QDate dataEmissao = Momento(ide.dEmi).date();
    plat::Decimal soma;
    // The messages carry no instalment number, so several bad instalments repeat the same text.
    for (qsizetype i = 0; i < dups.Count(); ++i) {
        const TDupCollectionItem& dup = dups[i];
        const QDateTime venc = Momento(dup.dVenc);
        Falha(dup.nDup.isEmpty(), "857-Rejeição: Número da parcela inválido ou não informado");
        // A due date-time is earlier than the emission day exactly when its day is earlier.
        Falha(venc.date() < dataEmissao, "894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão");
        // The first instalment is compared by day with the emission, the later ones by full
        // date-time with the one before, which requires ascending order. A first instalment due
        // before the emission day therefore yields both messages. An unset due date counts as
        // 1899.
        const bool antesDaAnterior = i == 0 ? venc.date() < dataEmissao : venc < Momento(dups[i - 1].dVenc);
        Falha(antesDaAnterior,
              "867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior");
        soma += dup.vDup;
    }
    // Invoices without instalments are left alone. With a net of 90 from 100 less 10, instalments
    // of 50 and 40 pass, while 50 and 30 add up to 80, below the net, and are rejected.
    if (dups.Count() > 0) {
        const bool acima = Positivo(fat.vLiq) && fat.vLiq > soma;
        Falha(acima || (!acima && soma < fat.vOrig - fat.vDesc), "872-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura");
    }
}

void TvovRegrasNegociosNFe::Autorizados()
{
    for (qsizetype i = 0; i < m_nfe.autXML.Count(); ++i) {
        const QString& doc = m_nfe.autXML[i].CNPJCPF;
        // Up to 11 digits the document is checked as a CPF, beyond that as a CNPJ. An entry
        // without digits has length 0 and goes to the CPF check.
        const qsizetype n = Digitos(doc).size();
        Falha(n <= 11 && !CPFEhValido(doc), "325-Rejeição: CPF autorizado para download inválido");
        Falha(n > 11 && !CNPJEhValido(doc), "323-Rejeição: CNPJ autorizado para download inválido");
    }
}

void TvovRegrasNegociosNFe::Itens()
{
    for (qsizetype i = 0; i < m_nfe.Det.Count(); ++i)
        Item(m_nfe.Det[i]);
}

// Checks one item and then feeds the state used by Totais. Model 65 has its list of forbidden
// groups, version 4 adds the rules on GTIN, batches and fuel, and the last part adds the item to
// m_somas.
void TvovRegrasNegociosNFe::Item(const TDetCollectionItem& det)
{
    const TProd& prod = det.Prod;
    const TImposto& imp = det.Imposto;
    const TICMS& icms = imp.ICMS;
    const bool nfce = m_nfe.Ide.modelo == 65;
    const bool versao4 = m_nfe.infNFe.Versao() >= 4;
    const bool glp = prod.comb.cProdANP == kGLP;

    // The code "00" is exempt from the eight-character minimum; the sum of products further down
    // gives it special treatment too.
    FalhaItem(prod.NCM.trimmed() != QLatin1String("00") && prod.NCM.trimmed().size() < 8, det,
              "777-Rejeição: Obrigatória a informação do NCM completo [nItem: ");
    if (nfce) {
        FalhaItem(!CFOPdeNFCe(prod.CFOP), det, "725-Rejeição: NFC-e com CFOP inválido [nItem: ");
        FalhaItem(prod.IndTot == itNaoSomaTotalNFe, det, "774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ");
        FalhaItem(!prod.veicProd.chassi.isEmpty(), det, "736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ");
        FalhaItem(prod.med.Count() > 0, det, "737-Rejeição: NFC-e com grupo de Medicamentos [nItem: ");
        FalhaItem(prod.arma.Count() > 0, det, "738-Rejeição: NFC-e com grupo de Armamentos [nItem: ");
        FalhaItem(!prod.nRECOPI.isEmpty(), det, "348-Rejeição: NFC-e com grupo RECOPI [nItem: ");
        FalhaItem(icms.CST == cst50, det, "766-Rejeição: NFC-e com CST 50-Suspensão [nItem: ");
        FalhaItem(icms.CST == cst51, det, "740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ");
        FalhaItem(icms.CST == cstPart10 || icms.CST == cstPart90, det, "741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ");
        const TIPI& ipi = imp.IPI;
        FalhaItem(!ipi.cEnq.isEmpty() || !ipi.vBC.ehZero() || !ipi.qUnid.ehZero() || !ipi.vUnid.ehZero() || !ipi.pIPI.ehZero() || !ipi.vIPI.ehZero(),
                  det, "742-Rejeição: NFC-e com grupo do IPI [nItem: ");
        const TII& ii = imp.II;
        // An import CFOP counts as import tax data by itself, even when the values are zero.
        FalhaItem(Positivo(ii.vBc) || Positivo(ii.vDespAdu) || Positivo(ii.vII) || Positivo(ii.vIOF) || CFOPdeImportacao(prod.CFOP), det,
                  "743-Rejeição: NFC-e com grupo do II [nItem: ");
        const TPISST& pst = imp.PISST;
        FalhaItem(Positivo(pst.vBc) || Positivo(pst.pPis) || Positivo(pst.qBCProd) || Positivo(pst.vAliqProd) || Positivo(pst.vPIS), det,
                  "746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ");
        const TCOFINSST& cst = imp.COFINSST;
        FalhaItem(Positivo(cst.vBC) || Positivo(cst.pCOFINS) || Positivo(cst.qBCProd) || Positivo(cst.vAliqProd) || Positivo(cst.vCOFINS), det,
                  "749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ");
    } else if (versao4) {
        FalhaItem(glp && !Positivo(prod.comb.vPart), det, "856-Rejeição: Campo valor de partida não preenchido para produto GLP [nItem: ");
    }

    // Applies to the four CSTs listed, and only in a note of normal purpose. A base of 150.35 at
    // 18 gives 27.063: a tax of 27.06 is off by 0.003 and passes, 27.08 is off by 0.017 and is
    // rejected. A difference of exactly 0.01 still passes, which leaves room for rounding to
    // cents.
    if ((icms.CST == cst00 || icms.CST == cst10 || icms.CST == cst20 || icms.CST == cst70) && m_nfe.Ide.finNFe == fnNormal) {
        plat::Decimal diferenca = (plat::Decimal(icms.vICMS) - (icms.vBC * icms.pICMS).dividido(100, 12)).arredondado(9);
        if (diferenca.sinal() < 0)
            diferenca = -diferenca;
        FalhaItem(diferenca > plat::Decimal::deTexto(u"0.01"), det, "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ");
    }
    FalhaItem(icms.motDesICMS == mdiSuframa && m_nfe.Dest.ISUF.isEmpty(), det,
              "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ");
    const TISSQN& iss = imp.ISSQN;
    // One filled ISSQN field is enough to treat the item as a taxed service, and then the issuer
    // needs a municipal registration.
    FalhaItem(m_nfe.Emit.IM.isEmpty()
                  && (Positivo(iss.vBC) || Positivo(iss.vAliq) || Positivo(iss.vISSQN) || iss.cMunFG > 0 || !iss.cListServ.isEmpty()),
              det, "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ");
    FalhaItem(iss.cMunFG > 0 && !ValidarCodigoMunicipio(iss.cMunFG), det, "287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ");

    if (versao4) {
        // The two codes go together: both real or both absent. "SEM GTIN" in both fields satisfies
        // rules 885, 886 and 889, while a real code in just one of them is rejected.
        const bool gtin = TemGTIN(prod.cEAN);
        const bool gtinTrib = TemGTIN(prod.cEANTrib);
        FalhaItem(gtin && !GTINEhValido(prod.cEAN), det, "611-Rejeição: GTIN (cEAN) inválido [nItem: ");
        FalhaItem(gtin && !PrefixoGTINEhValido(prod.cEAN), det, "882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ");
        FalhaItem(gtin && !gtinTrib, det, "885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ");
        FalhaItem(gtinTrib && !GTINEhValido(prod.cEANTrib), det, "612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ");
        FalhaItem(gtinTrib && !PrefixoGTINEhValido(prod.cEANTrib), det,
                  "884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ");
        FalhaItem(gtinTrib && !gtin, det, "886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ");
        FalhaItem(Branco(prod.cEAN), det, "889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ");
        FalhaItem(prod.indEscala == ieNaoRelevante && prod.CNPJFab.isEmpty(), det,
                  "879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ");
        FalhaItem(!prod.CNPJFab.isEmpty() && !CNPJEhValido(prod.CNPJFab), det,
                  "489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ");
        FalhaItem(glp && prod.uTrib.toUpper() != QLatin1String("KG"), det,
                  "854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ");
        // Stays raised once one item has fuel consumed in another state, and lifts rule 772 for
        // the whole note in Totais. It is raised only from version 4 on, since it sits inside this
        // block.
        if (!m_combustivelOutraUF && !prod.comb.UFcons.isEmpty() && prod.comb.UFcons != m_nfe.Emit.EnderEmit.UF)
            m_combustivelOutraUF = true;
        for (qsizetype i = 0; i < prod.rastro.Count(); ++i) {
            const TRastroCollectionItem& r = prod.rastro[i];
            FalhaItem(Momento(r.dFab) > Momento(m_nfe.Ide.dEmi), det, "877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ");
            // An unset expiry counts as 1899, so a batch with a manufacturing date and no expiry
            // is reported here.
            FalhaItem(Momento(r.dFab) > Momento(r.dVal), det, "870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ");
        }
        // One batch on the item covers all its medicines; with none, each medicine that has an
        // ANVISA code adds a message.
        for (qsizetype i = 0; i < prod.med.Count(); ++i)
            FalhaItem(!prod.med[i].cProdANVISA.isEmpty() && prod.rastro.Count() == 0, det,
                      "873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ");
        const TComb& comb = prod.comb;
        FalhaItem(!glp && (Positivo(comb.pGLP) || Positivo(comb.pGNn) || Positivo(comb.pGNi)), det,
                  "461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP [nItem: ");
        // The three shares must add up to exactly 100, as 60, 30 and 10 do. For other products
        // rule 461 requires that none of them be positive.
        FalhaItem(glp && plat::Decimal(comb.pGLP) + comb.pGNn + comb.pGNi != plat::Decimal(100), det,
                  "855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ");
    }

    // Items marked as outside the total are left out of the sums, and the declared totals must
    // leave them out as well to match.
    if (prod.IndTot == itSomaTotalNFe) {
        Somas& s = m_somas;
        s.vTotTrib += imp.vTotTrib;
        s.vBC += icms.vBC;
        s.vICMS += icms.vICMS;
        s.vICMSDeson += icms.vICMSDeson;
        s.vBCST += icms.vBCST;
        s.vICMSST += icms.vICMSST;
        s.vFrete += prod.vFrete;
        s.vSeg += prod.vSeg;
        s.vDesc += prod.vDesc;
        s.vOutro += prod.vOutro;
        s.vII += imp.II.vII;
        s.vIPI += imp.IPI.vIPI;
        s.vPIS += imp.PIS.vPIS;
        s.vCOFINS += imp.COFINS.vCOFINS;
        s.vISSQNBase += iss.vBC;
        s.vFCP += icms.vFCP;
        s.vFCPST += icms.vFCPST;
        s.vFCPSTRet += icms.vFCPSTRet;
        s.vIPIDevol += det.vIPIDevol;
        // Items with NCM "00" stay out of the product sum unless the note is an adjustment. Their
        // worth reaches the note total through the ISSQN base: goods of 100 and a service with a
        // base of 50 give vProd 100 and an expected total of 150.
        if (prod.NCM != QLatin1String("00") || m_nfe.Ide.finNFe == fnAjuste)
            s.vProd += prod.vProd;
    }
    // These two flags are raised even by items outside the total, and one such item is enough to
    // affect the whole note.
    if (prod.veicProd.tpOP == toFaturamentoDireto)
        m_faturamentoDireto = true;
    if (CFOPdeImportacao(prod.CFOP))
        m_importacao = true;
}

// Compares the sums left by Item with the declared totals, exactly and without tolerance, so it
// depends on Itens having run in the same validation.
void TvovRegrasNegociosNFe::Totais()
{
    const TICMSTot& tot = m_nfe.Total.ICMSTot;
    const Somas& s = m_somas;
    const bool nfe = m_nfe.Ide.modelo == 55;
    plat::Decimal esperado = s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + s.vISSQNBase - (s.vDesc + s.vICMSDeson);
    // Direct billing leaves tax substitution and returned IPI out of the expected total. With
    // goods of 1000, IPI 50, discount 20 and substitution tax 80, the expected total is 1030 under
    // direct billing and 1110 otherwise.
    if (!m_faturamentoDireto)
        esperado += s.vICMSST + s.vFCPST + s.vIPIDevol;

    // A transfer between places with the same CNPJ passes, and so does a note with fuel consumed
    // in another state.
    Falha(!m_combustivelOutraUF && m_nfe.Ide.idDest == doInterestadual && m_nfe.Dest.EnderDest.UF == m_nfe.Emit.EnderEmit.UF
              && m_nfe.Dest.CNPJCPF != m_nfe.Emit.CNPJCPF,
          "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente");
    Falha(s.vBC != tot.vBC, "531-Rejeição: Total da BC ICMS difere do somatório dos itens");
    Falha(s.vICMS != tot.vICMS, "532-Rejeição: Total do ICMS difere do somatório dos itens");
    Falha(s.vICMSDeson != tot.vICMSDeson, "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens");
    Falha(s.vBCST != tot.vBCST, "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens");
    Falha(s.vICMSST != tot.vST, "534-Rejeição: Total do ICMS-ST difere do somatório dos itens");
    Falha(s.vProd != tot.vProd, "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens");
    Falha(s.vFrete != tot.vFrete, "535-Rejeição: Total do Frete difere do somatório dos itens");
    Falha(s.vSeg != tot.vSeg, "536-Rejeição: Total do Seguro difere do somatório dos itens");
    Falha(s.vDesc != tot.vDesc, "537-Rejeição: Total do Desconto difere do somatório dos itens");
    Falha(s.vII != tot.vII, "601-Rejeição: Total do II difere do somatório dos itens");
    Falha(s.vIPI != tot.vIPI, "538-Rejeição: Total do IPI difere do somatório dos itens");
    Falha(s.vPIS != tot.vPIS, "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS");
    Falha(s.vCOFINS != tot.vCOFINS, "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS");
    Falha(s.vOutro != tot.vOutro, "604-Rejeição: Total do vOutro difere do somatório dos itens");
    Falha(s.vFCP != tot.vFCP, "861-Rejeição: Total do FCP difere do somatório dos itens");
    // The rules with `nfe` in their condition apply to model 55 alone.
    Falha(nfe && s.vFCPST != tot.vFCPST, "862-Rejeição: Total do FCP ST difere do somatório dos itens");
    Falha(nfe && s.vFCPSTRet != tot.vFCPSTRet,
          "859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens");
    Falha(nfe && s.vIPIDevol != tot.vIPIDevol, "863-Rejeição: Total do IPI devolvido difere do somatório dos itens");
    // Two totals are accepted, with the relieved ICMS deducted or not: for an expected 90 and a
    // relief of 10, both 90 and 100 pass. An item with an import CFOP switches the rule off.
    Falha(!m_importacao && tot.vNF != esperado && tot.vNF != esperado + s.vICMSDeson,
          "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    Falha(s.vTotTrib != tot.vTotTrib, "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");
}

// Adds up the payments first, then applies the rules of the version. From version 4 on they depend
// on the purpose of the note, and an adjustment gets none of them.
void TvovRegrasNegociosNFe::Pagamentos()
{
    const TpagCollection& pag = m_nfe.pag;
    const plat::Decimal vNF = m_nfe.Total.ICMSTot.vNF;
    const bool nfce = m_nfe.Ide.modelo == 65;
    const TvovFinalidadeNFe fin = m_nfe.Ide.finNFe;
    plat::Decimal pago;
    bool semPagamento = false;
    for (qsizetype i = 0; i < pag.Count(); ++i) {
        pago += pag[i].vPag;
        semPagamento = semPagamento || pag[i].tPag == fpSemPagamento;
    }

    if (m_nfe.infNFe.Versao() >= 4) {
        if (fin == fnNormal || fin == fnComplementar) {
            Falha(nfce && semPagamento, "899-Rejeição: Informado incorretamente o campo meio de pagamento");
            Falha(nfce && vNF > pago, "865-Rejeição: Total dos pagamentos menor que o total da nota");
            // Overpaying requires change. With change declared, the next rule demands an exact
            // match: a note of 100 paid with 120 needs change of 20. Payment below the total is
            // rejected only for model 65, by the rule above.
            Falha(pag.vTroco.ehZero() && pago > vNF,
                  "866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota");
            Falha(Positivo(pag.vTroco) && vNF != pago - pag.vTroco, "869-Rejeição: Valor do troco incorreto");
        } else if (fin == fnDevolucao) {
            // Each payment of a return note that is not "no payment" adds its own message, so the
            // text can repeat.
            for (qsizetype i = 0; i < pag.Count(); ++i)
                Falha(pag[i].tPag != fpSemPagamento, "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento");
        }
    } else if (nfce) {
        // Before version 4 change is not considered, so the payments must equal the note total
        // exactly.
        Falha(pago != vNF, "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
    }
}
