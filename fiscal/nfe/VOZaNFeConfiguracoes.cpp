/*
 * Holds the settings of the NF-e component and moves them between memory, an INI section and
 * another configuration object. TConfiguracoesNFe is the root: it registers the built-in service
 * table, names the INI section and creates the groups, which then read that section name through
 * m_config. Assign, GravarIni and LerIni run the base version first and then handle the fields
 * added here, so a new setting has to be entered in all three. The path functions turn the stored
 * folders into the folder for one document.
 */
#include "VOZaNFeConfiguracoes.h"

#include <VOZaDFe.h>
#include <vovIni.h>

#include <QDir>

// The built-in table lives in this library; a static library's resource is registered by hand.
static void RegistrarTabelaDeServicos()
{
    // Q_INIT_RESOURCE declares an external function, so Qt does not allow it inside a namespace.
    // That is why this helper is static at file level and stands outside the unnamed namespace
    // below.
    Q_INIT_RESOURCE(servicos_nfe);
}

namespace {

// Reads an enum stored as its ordinal. A number outside 0 to ultimo, both included, leaves the
// current value in place, so a damaged file cannot produce an enum value that does not exist. With
// ultimo at ordinal 1, a stored 1 is taken, while 2 or -1 gives atual back. The enum must be
// numbered from zero without gaps.
template <typename E>
E LerOrdinal(const TMemIniFile& ini, const QString& secao, const QString& chave, E atual, E ultimo)
{
    const int v = ini.ReadInteger(secao, chave, int(atual));
    return v >= 0 && v <= int(ultimo) ? E(v) : atual;
}

}  // namespace

// The enum and its numeric code are two copies of one fact and change only together here. The note
// constructor and the signing rules work with the number, 55 or 65.
void TGeralConfNFe::SetModeloDF(TvovModeloDF valor)
{
    m_modelo = valor;
    m_modeloCodigo = ModeloDFToStr(valor).toInt();
}

// "1" and " 1 " both become "000001", and "abc" becomes "000000". The equality test also lets an
// id that was never set stay empty when an empty value is assigned, which is what
// NotaFiscal::Assinar looks for when it refuses an NFC-e.
void TGeralConfNFe::SetIdCSC(const QString& valor)
{
    if (valor == m_idCSC)
        return;
    bool ok = false;
    const int numero = valor.trimmed().toInt(&ok);
    m_idCSC = IntToStrComZeros(ok ? numero : 0, 6);
}

// Trimming turns a code made of blanks into an empty one, so the check before signing treats it as
// not informed.
void TGeralConfNFe::SetCSC(const QString& valor)
{
    if (valor != m_csc)
        m_csc = valor.trimmed();
}

// A source that is only the base type still hands over the base settings; the NF-e fields then
// keep their present values. The model goes through its setter so that its numeric code follows.
void TGeralConfNFe::Assign(const TGeralConf& de)
{
    TGeralConf::Assign(de);
    const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&de);
    if (!nfe)
        return;
    SetModeloDF(nfe->m_modelo);
    SetVersaoDF(nfe->m_versao);
    SetIdCSC(nfe->m_idCSC);
    SetCSC(nfe->m_csc);
    AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
    VersaoQRCode = nfe->VersaoQRCode;
    CamposFatObrigatorios = nfe->CamposFatObrigatorios;
    ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
}

// The enums are written as ordinals, so reordering their members would change the meaning of the
// INI files already stored.
void TGeralConfNFe::GravarIni(TMemIniFile& ini) const
{
    TGeralConf::GravarIni(ini);
    const QString& s = m_config->SessaoIni();
    ini.WriteString(s, QStringLiteral("IdCSC"), m_idCSC);
    ini.WriteInteger(s, QStringLiteral("ModeloDF"), int(m_modelo));
    ini.WriteInteger(s, QStringLiteral("VersaoDF"), int(m_versao));
    ini.WriteBool(s, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    ini.WriteInteger(s, QStringLiteral("VersaoQRCode"), int(VersaoQRCode));
    ini.WriteBool(s, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ini.WriteInteger(s, QStringLiteral("TagNT2018005"), int(ForcarGerarTagRejeicao938));
}

// Each read passes the current value as the default, so a key absent from the file changes
// nothing. The key names must match GravarIni exactly, including TagNT2018005, which differs from
// the name of its field.
void TGeralConfNFe::LerIni(const TMemIniFile& ini)
{
    TGeralConf::LerIni(ini);
    const QString& s = m_config->SessaoIni();
    SetIdCSC(ini.ReadString(s, QStringLiteral("IdCSC"), m_idCSC));
    SetCSC(ini.ReadString(s, QStringLiteral("CSC"), m_csc));
    SetModeloDF(LerOrdinal(ini, s, QStringLiteral("ModeloDF"), m_modelo, moNFCe));
    SetVersaoDF(LerOrdinal(ini, s, QStringLiteral("VersaoDF"), m_versao, ve400));
    AtualizarXMLCancelado = ini.ReadBool(s, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode = LerOrdinal(ini, s, QStringLiteral("VersaoQRCode"), VersaoQRCode, veqr200);
    CamposFatObrigatorios = ini.ReadBool(s, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 = LerOrdinal(ini, s, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938, fgtSempre);
}

void TArquivosConfNFe::DefinirPastasPorMes(const QString& schemas, const QString& documentos,
                                           const QString& inutilizacao, const QString& eventos, const QString& salvar)
{
    Salvar = true;
    SetSepararPorMes(true);
    AdicionarLiteral = false;
    EmissaoPathNFe = true;
    SalvarEvento = true;
    SepararPorCNPJ = false;
    SepararPorModelo = false;
    SetPathSchemas(schemas);
    PathNFe = documentos;
    PathInu = inutilizacao;
    PathEvento = eventos;
    SetPathSalvar(salvar);
}

void TArquivosConfNFe::Assign(const TArquivosConf& de)
{
    TArquivosConf::Assign(de);
    const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&de);
    if (!nfe)
        return;
    EmissaoPathNFe = nfe->EmissaoPathNFe;
    SalvarEvento = nfe->SalvarEvento;
    SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
    NormatizarMunicipios = nfe->NormatizarMunicipios;
    PathNFe = nfe->PathNFe;
    PathInu = nfe->PathInu;
    PathEvento = nfe->PathEvento;
    PathArquivoMunicipios = nfe->PathArquivoMunicipios;
}

void TArquivosConfNFe::GravarIni(TMemIniFile& ini) const
{
    TArquivosConf::GravarIni(ini);
    const QString& s = m_config->SessaoIni();
    ini.WriteBool(s, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    ini.WriteBool(s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    ini.WriteBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.WriteString(s, QStringLiteral("PathNFe"), PathNFe);
    ini.WriteString(s, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(s, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const TMemIniFile& ini)
{
    TArquivosConf::LerIni(ini);
    const QString& s = m_config->SessaoIni();
    SalvarEvento = ini.ReadBool(s, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas = ini.ReadBool(s, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios = ini.ReadBool(s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = ini.ReadString(s, QStringLiteral("PathNFe"), PathNFe);
    PathInu = ini.ReadString(s, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(s, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = ini.ReadString(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

// The model name is passed to GetPath twice, as the literal and as the model part. With Modelo 0
// it comes from the owning component, or is "NFe" when the configuration has no owner. An unknown
// number leaves both parts empty.
QString TArquivosConfNFe::GetPathNFe(const QDateTime& Data, const QString& CNPJ, const QString& IE, int Modelo)
{
    QString modelo;
    if (Modelo == 0)
        modelo = m_config->Owner() ? m_config->Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
    else if (Modelo == 55)
        modelo = QStringLiteral("NFe");
    else if (Modelo == 65)
        modelo = QStringLiteral("NFCe");
    return GetPath(PathNFe, modelo, CNPJ, IE, Data, modelo);
}

// A null date and an empty model are passed on, since the caller gives neither for a number
// voiding.
QString TArquivosConfNFe::GetPathInu(const QString& CNPJ, const QString& IE)
{
    return GetPath(PathInu, QStringLiteral("Inu"), CNPJ, IE, QDateTime(), QString());
}

// The event type's own folder is added after GetPath has returned, so this method has to create
// that last level itself. Without AdicionarLiteral, events of different types share one folder.
QString TArquivosConfNFe::GetPathEvento(TvovTpEvento tipoEvento, const QString& CNPJ, const QString& IE, const QDateTime& Data)
{
    QString dir = GetPath(PathEvento, QStringLiteral("Evento"), CNPJ, IE, Data, QString());
    if (AdicionarLiteral)
        dir = CaminhoComBarra(dir) + TpEventoToNome(tipoEvento);
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

// The table is registered here so that it is available before anything looks up a service. The
// section name can be set after the base constructor because the groups ask for it only when they
// read or write.
TConfiguracoesNFe::TConfiguracoesNFe(TVOZaDFe* AOwner) : TConfiguracoes(AOwner)
{
    RegistrarTabelaDeServicos();
    m_sessaoIni = QStringLiteral("NFe");
}

void TConfiguracoesNFe::Assign(const TConfiguracoes& de)
{
    TConfiguracoes::Assign(de);
    if (const auto* nfe = dynamic_cast<const TConfiguracoesNFe*>(&de))
        FragmentoHostSVRS = nfe->FragmentoHostSVRS;
}

void TConfiguracoesNFe::GravarIni(TMemIniFile& ini) const
{
    TConfiguracoes::GravarIni(ini);
    ini.WriteString(SessaoIni(), QStringLiteral("FragmentoHostSVRS"), FragmentoHostSVRS);
}

void TConfiguracoesNFe::LerIni(const TMemIniFile& ini)
{
    TConfiguracoes::LerIni(ini);
    FragmentoHostSVRS = ini.ReadString(SessaoIni(), QStringLiteral("FragmentoHostSVRS"), FragmentoHostSVRS);
}

// The base builds the group and only the name of the built-in table is changed, so the other
// web-service defaults stay those of the base.
std::unique_ptr<TWebServicesConf> TConfiguracoesNFe::CriarWebServicesConf()
{
    auto ws = TConfiguracoes::CriarWebServicesConf();
    ws->ResourceName = QStringLiteral("VOZaNFeServicos");
    return ws;
}
