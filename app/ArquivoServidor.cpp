/*
 * Converts between the one-row settings table of the database connection and the fields of the
 * struct. Reading starts from the defaults, overlays what the row holds and opens the password;
 * writing protects the password again and fills every field of the row. The default user and port
 * are shared by the whole process, and each new or re-read object takes them as they stand at that
 * moment.
 */
#include "ArquivoServidor.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <Segredos.h>

#include <QDir>
#include <QFileInfo>

using Campo = plat::TDataSetXML::TCampo;
using Tipo = plat::TDataSetXML::TipoCampo;

namespace {
QString g_usuarioPadrao = QStringLiteral("postgres");
int g_portaPadrao = 5432;
}  // namespace

// Objects already built keep the user and port they have; the new defaults reach them only at
// their next ler.
void TArquivoServidor::DefinirPadroes(const QString& usuario, int porta)
{
    g_usuarioPadrao = usuario;
    g_portaPadrao = porta;
}

QString TArquivoServidor::usuarioPadrao()
{
    return g_usuarioPadrao;
}

int TArquivoServidor::portaPadrao()
{
    return g_portaPadrao;
}

QList<Campo> TArquivoServidor::Campos()
{
    return {
        {QStringLiteral("SERVER"), Tipo::Texto, 256},
        {QStringLiteral("BANCODADOS"), Tipo::Texto, 256},
        // Wide enough for the protected form of a long password.
        {QStringLiteral("PASSWORD"), Tipo::Texto, 512},
        {QStringLiteral("USUARIO"), Tipo::Texto, 64},
        {QStringLiteral("PORTA"), Tipo::Inteiro, 0},
    };
}

QString TArquivoServidor::Caminho()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/SERVER.XML"));
}

// Resetting the whole object first keeps values of an earlier read from surviving a failed one. A
// password that cannot be opened is not a failure: the result is still true, with senha empty.
bool TArquivoServidor::ler(plat::TDataSetXML& dados, const QString& caminho)
{
    *this = TArquivoServidor();
    bool carregou = false;
    try {
        carregou = dados.carregar(caminho);
    } catch (const plat::Erro&) {
        carregou = false;
    }
    if (!carregou) {
        // Leaves the caller's table with the full set of fields even though nothing was read.
        dados.definirCampos(Campos());
        return false;
    }
    if (dados.quantidade() == 0)
        return false;
    // A field the file lacks reads as empty text, the same as a blank one.
    auto texto = [&](const QString& campo) {
        return dados.indiceCampo(campo) < 0 ? QString() : dados.valor(0, campo).toString();
    };
    servidor = texto(QStringLiteral("SERVER"));
    banco = texto(QStringLiteral("BANCODADOS"));
    const QString guardada = texto(QStringLiteral("PASSWORD"));
    // Judged on the stored text, before it is opened; an empty password does not count as clear.
    senhaEmClaro = !guardada.isEmpty() && !plat::EhSegredoProtegido(guardada);
    try {
        senha = plat::DesprotegerSegredo(guardada);
    } catch (const plat::Erro&) {
        // Protected on another machine (a copied folder): the prompt asks for it again.
        senha.clear();
    }
    if (!texto(QStringLiteral("USUARIO")).trimmed().isEmpty())
        usuario = texto(QStringLiteral("USUARIO")).trimmed();
    if (dados.indiceCampo(QStringLiteral("PORTA")) >= 0) {
        bool ok = false;
        const int p = dados.valor(0, QStringLiteral("PORTA")).toInt(&ok);
        // 65535 is accepted, while 0, 70000 or text that is no number leaves the default port.
        if (ok && p > 0 && p < 65536)
            porta = p;
    }
    return true;
}

void TArquivoServidor::gravar(plat::TDataSetXML& dados, const QString& caminho) const
{
    // An older file may lack the optional fields: rebuild the table with every field, keeping the row.
    bool completo = true;
    for (const Campo& c : Campos())
        completo = completo && dados.indiceCampo(c.nome) >= 0;
    if (!completo)
        dados.definirCampos(Campos());
    if (dados.quantidade() == 0)
        dados.adicionarLinha();
    dados.definirValor(0, QStringLiteral("SERVER"), servidor);
    dados.definirValor(0, QStringLiteral("BANCODADOS"), banco);
    dados.definirValor(0, QStringLiteral("PASSWORD"), plat::ProtegerSegredo(senha));
    dados.definirValor(0, QStringLiteral("USUARIO"), usuario);
    dados.definirValor(0, QStringLiteral("PORTA"), porta);
    // The folder may not exist yet at the first save.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    dados.salvar(caminho);
}
