/*
 * Holds the defaults and linked settings of the SAT component and builds the folders and names of
 * its CF-e files. Folder setters normalize what they store, and the getters fill in a default
 * under the program folder when nothing is set. CalcPath starts from such a folder, adds the
 * levels switched on, lets OnCalcPath alter the result and closes it with a separator. The NomeArq
 * methods give just the file name, which the caller joins to that folder.
 */
#include "VOZaSATConfig.h"

#include "VOZaSATErro.h"

#include <PastaPrograma.h>

namespace {

QString LimparPasta(const QString& valor)
{
    // Trimming comes first, otherwise a blank after the last separator would hide it from the
    // loop.
    QString p = valor.trimmed();
    while (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString PastaOuPadrao(QString& pasta, const char* padrao)
{
    // The default is written back through the reference, which is why the public getters are not
    // const. The two parts are joined as they are, so the program folder has to bring its own
    // trailing separator.
    if (pasta.isEmpty())
        pasta = plat::PastaPrograma() + QString::fromLatin1(padrao);
    return pasta;
}

QString Digitos(const QString& s)
{
    QString d;
    for (const QChar c : s) {
        // Only ASCII digits pass; QChar::isDigit would also accept digits of other scripts.
        // "12.345/0001" gives "123450001".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    }
    return d;
}

void AcrescentarNivel(QString& pasta, const QString& nivel)
{
    // An empty folder gets no separator, since a leading "/" would turn a relative path into an
    // absolute one.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    pasta += nivel;
}

QString ParteDeNome(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char('/'));
    r.remove(QLatin1Char('\\'));
    return r;
}

QString IdCanc(const QString& Id, const QString& chCanc)
{
    return Id.isEmpty() ? Digitos(chCanc) : ParteDeNome(Id);
}

}  // namespace

void TVOZaSATConfig::Clear()
{
    infCFe_versaoDadosEnt = 0.07;
    ide_CNPJ.clear();
    ide_numeroCaixa = 0;
    ide_tpAmb = taHomologacao;
    emit_CNPJ.clear();
    emit_IE.clear();
    emit_IM.clear();
    emit_cRegTrib = RTSimplesNacional;
    emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    emit_indRatISSQN = irSim;
    ArqSchema.clear();
    // Uses the setter, not the field, so that the attached SSL object is reset too. The
    // constructor can call Clear because m_ssl is already initialized by then.
    SetXmlSignLib(xsNone);
}

void TVOZaSATConfig::SetEhUTF8(bool valor)
{
    if (valor)
        PaginaDeCodigo = 65001;
    else if (PaginaDeCodigo == 65001)
        PaginaDeCodigo = 0;
}

void TVOZaSATConfig::SetXmlSignLib(TSSLXmlSignLib valor)
{
    m_xmlSignLib = valor;
    if (m_ssl)
        m_ssl->SetSSLXmlSignLib(valor);
}

TVOZaSATConfigArquivos::TVOZaSATConfigArquivos(const TVOZaSATConfig* config) : m_config(config)
{
    if (!m_config)
        throw EVOZaSATErro(QStringLiteral("Dono de TVOZaSATConfig deve ser TVOZaSAT"));
    Clear();
}

void TVOZaSATConfigArquivos::Clear()
{
    SalvarCFe = false;
    SalvarCFeCanc = false;
    SalvarEnvio = false;
    SepararPorCNPJ = false;
    SepararPorModelo = false;
    m_porMes = false;
    m_porDia = false;
    m_pastaVenda.clear();
    m_pastaCanc.clear();
    PrefixoArqCFe = QStringLiteral("AD");
    PrefixoArqCFeCanc = QStringLiteral("ADC");
}

void TVOZaSATConfigArquivos::SetSepararPorMes(bool valor)
{
    // The two setters keep one rule: the day level is never on without the month level. CalcPath
    // relies on it by nesting the day inside the month.
    m_porMes = valor;
    if (!valor)
        m_porDia = false;
}

void TVOZaSATConfigArquivos::SetSepararPorDia(bool valor)
{
    m_porDia = valor;
    if (valor)
        m_porMes = true;
}

QString TVOZaSATConfigArquivos::PastaCFeVenda() { return PastaOuPadrao(m_pastaVenda, "Vendas"); }
void TVOZaSATConfigArquivos::SetPastaCFeVenda(const QString& valor) { m_pastaVenda = LimparPasta(valor); }
QString TVOZaSATConfigArquivos::PastaCFeCancelamento() { return PastaOuPadrao(m_pastaCanc, "Cancelamentos"); }
void TVOZaSATConfigArquivos::SetPastaCFeCancelamento(const QString& valor) { m_pastaCanc = LimparPasta(valor); }
QString TVOZaSATConfigArquivos::PastaEnvio() { return PastaOuPadrao(m_pastaEnvio, "Enviado"); }
void TVOZaSATConfigArquivos::SetPastaEnvio(const QString& valor) { m_pastaEnvio = LimparPasta(valor); }

QString TVOZaSATConfigArquivos::CalcPath(const QString& APath, const QString& CNPJ, const QDateTime& Data)
{
    // An empty APath means the sales folder, so a caller saving a cancellation must pass the
    // cancellation folder itself.
    QString pasta = APath.isEmpty() ? PastaCFeVenda() : APath;

    if (SepararPorCNPJ) {
        QString digitos = Digitos(CNPJ);
        // A CNPJ without digits falls back to the emitter's, and if that has none either the level
        // is left out.
        if (digitos.isEmpty())
            digitos = Digitos(m_config->emit_CNPJ);
        if (!digitos.isEmpty())
            AcrescentarNivel(pasta, digitos);
    }

    if (SepararPorModelo)
        AcrescentarNivel(pasta, QStringLiteral("CFe"));

    const QDate dia = (Data.isValid() ? Data : QDateTime::currentDateTime()).date();
    const QString ano = QStringLiteral("%1").arg(dia.year(), 4, 10, QLatin1Char('0'));
    const QString mes = QStringLiteral("%1").arg(dia.month(), 2, 10, QLatin1Char('0'));
    if (m_porAno)
        AcrescentarNivel(pasta, ano);
    if (m_porMes) {
        // Without a year level the month carries the year, so the same month of two years does not
        // share a folder: year 2024, month 3, day 5 gives "202403/05", or "2024/03/05" with the
        // year level on.
        AcrescentarNivel(pasta, m_porAno ? mes : ano + mes);
        if (m_porDia)
            AcrescentarNivel(pasta, QStringLiteral("%1").arg(dia.day(), 2, 10, QLatin1Char('0')));
    }

    // The handler receives Data as it was given, possibly null, not the current date used above.
    // It runs before the closing separator is added, so it may return a folder without one.
    if (OnCalcPath)
        OnCalcPath(pasta, CNPJ, Data);

    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta;
}

QString TVOZaSATConfigArquivos::NomeArqCFe(const QString& Id, bool teste) const
{
    // With the default prefix, Id "CFe12/34" gives "ADCFe1234.xml", or "ADCFe1234-teste.xml" for a
    // test.
    return PrefixoArqCFe + ParteDeNome(Id) + (teste ? QStringLiteral("-teste") : QString()) + QStringLiteral(".xml");
}

QString TVOZaSATConfigArquivos::NomeArqCFeCanc(const QString& Id, const QString& chCanc) const
{
    return PrefixoArqCFeCanc + IdCanc(Id, chCanc) + QStringLiteral(".xml");
}

QString TVOZaSATConfigArquivos::NomeArqEnvio(const QDateTime& agora, int numeroSessao, bool teste) const
{
    // No Id is used here; the time to the second and the session number tell the files apart.
    // Session 42 is padded to "000042", giving an ending of "-000042-env.xml"; a number longer
    // than six digits is kept whole.
    return PrefixoArqCFe + agora.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('-')
           + QStringLiteral("%1").arg(numeroSessao, 6, 10, QLatin1Char('0'))
           + (teste ? QStringLiteral("-teste-env.xml") : QStringLiteral("-env.xml"));
}

QString TVOZaSATConfigArquivos::NomeArqCFeCancEnvio(const QString& Id, const QString& chCanc) const
{
    // Same stem as NomeArqCFeCanc, so the request and the saved cancellation sort together and
    // differ only by "-env".
    return PrefixoArqCFeCanc + IdCanc(Id, chCanc) + QStringLiteral("-env.xml");
}
