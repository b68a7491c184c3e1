/*
 * Drives a simulated fiscal device whose whole state sits in one file. The setters funnel through
 * Alterar, which opens the file, lets a lambda edit the state in memory and writes it back; the
 * getters read the file afresh and keep nothing in the object. Executar takes the same open,
 * change and write path to run a device call in this process, and ExecutarMetodoMFe turns a method
 * name with named parameters into such a call by way of a table. The object itself holds just the
 * path and whether it must delete the file.
 */
#include "SATFalso.h"

#include <CaminhosTeste.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace satfalso {

std::string CaminhoBiblioteca() { return caminhoteste::Definido("SAT_FALSO_BIBLIOTECA"); }
std::string CaminhoBibliotecaSemLogs() { return caminhoteste::Definido("SAT_FALSO_BIBLIOTECA_SEM_LOGS"); }

std::string NomeBiblioteca()
{
    const std::string caminho = CaminhoBiblioteca();
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole;
    // "/b/libfake_sat.so" has its last slash at 2 and gives the text from 3.
    return caminho.substr(caminho.rfind('/') + 1);
}

std::string PastaBibliotecas()
{
    const std::string caminho = CaminhoBiblioteca();
    return caminho.substr(0, caminho.rfind('/'));
}

namespace {

std::string NovoArquivoTemporario()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp needs the name to end in six X characters, which it
    // replaces.
    std::string modelo = std::string(tmp && *tmp ? tmp : "/tmp") + "/sat-falso-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it gets a writable copy with its own
    // terminator.
    std::vector<char> nome(modelo.begin(), modelo.end());
    nome.push_back('\0');
    const int fd = ::mkstemp(nome.data());
    if (fd < 0)
        throw std::runtime_error(std::string("SAT falso: não foi possível criar o arquivo de estado: ") + std::strerror(errno));
    ::close(fd);
    return std::string(nome.data());
}

bool Existe(const std::string& caminho) { return ::access(caminho.c_str(), F_OK) == 0; }

}  // namespace

TSATFalso::TSATFalso() : m_arquivo(NovoArquivoTemporario()), m_temporario(true)
{
    // The file exists but is empty here, so the default state is written before the variable
    // points the library at it.
    Reiniciar();
    Exportar();
}

TSATFalso::TSATFalso(std::string arquivo, bool exportar) : m_arquivo(std::move(arquivo))
{
    if (!Existe(m_arquivo))
        Reiniciar();
    if (exportar)
        Exportar();
}

TSATFalso::~TSATFalso()
{
    if (!m_temporario)
        return;
    // A call after the end must not bring the file back.
    const char* nomeado = std::getenv(kVariavelEstado);
    if (nomeado && m_arquivo == nomeado)
        ::unsetenv(kVariavelEstado);
    std::remove(m_arquivo.c_str());
    std::remove(CaminhoRespostas(m_arquivo).c_str());
    std::remove((m_arquivo + ".trava").c_str());
}

void TSATFalso::Exportar() const { ::setenv(kVariavelEstado, m_arquivo.c_str(), 1); }

void TSATFalso::Reiniciar()
{
    TArquivoEstado a(m_arquivo);
    a.Abrir() = TEstadoSATFalso();
    // Its numbers start again: the old answers would stand for new ones.
    std::remove(CaminhoRespostas(m_arquivo).c_str());
    a.Gravar();
}

TEstadoSATFalso TSATFalso::Estado() const { return TArquivoEstado::Ler(m_arquivo); }

void TSATFalso::Alterar(const std::function<void(TEstadoSATFalso&)>& mudanca)
{
    TArquivoEstado a(m_arquivo);
    // The reference from Abrir is to the state that Gravar writes, so mudanca must not keep it
    // past its return; if mudanca throws, Gravar is not reached.
    mudanca(a.Abrir());
    a.Gravar();
}

void TSATFalso::DefinirRelogio(const std::string& v)
{
    Alterar([&](TEstadoSATFalso& e) { e.relogio = v; });
}

void TSATFalso::DefinirCodigoAtivacao(const std::string& v)
{
    Alterar([&](TEstadoSATFalso& e) { e.codigoAtivacao = v; });
}

void TSATFalso::DefinirAtivado(bool v)
{
    Alterar([&](TEstadoSATFalso& e) { e.ativado = v; });
}

void TSATFalso::DefinirEstadoOperacao(const std::string& v, bool comoNumero)
{
    // Both fields change in one write, so no call can see the new state with the former way of
    // writing it.
    Alterar([&](TEstadoSATFalso& e) {
        e.estadoOperacao = v;
        e.estadoComoNumero = comoNumero;
    });
}

void TSATFalso::DefinirCamposStatus(int v)
{
    Alterar([&](TEstadoSATFalso& e) { e.camposStatus = v; });
}

void TSATFalso::DefinirPaginaDeCodigo(int v)
{
    Alterar([&](TEstadoSATFalso& e) { e.paginaDeCodigo = v; });
}

void TSATFalso::DefinirSerie(const std::string& v)
{
    Alterar([&](TEstadoSATFalso& e) { e.serie = v; });
}

void TSATFalso::DefinirProximoCFe(int v)
{
    Alterar([&](TEstadoSATFalso& e) { e.proximoCFe = v; });
}

void TSATFalso::DefinirCampoStatus(const std::string& nome, const std::string& valor)
{
    Alterar([&](TEstadoSATFalso& e) { e.status[nome] = valor; });
}

void TSATFalso::AgendarFalha(const TFalha& falha)
{
    Alterar([&](TEstadoSATFalso& e) { e.falhas.push_back(falha); });
}

void TSATFalso::LimparFalhas()
{
    Alterar([](TEstadoSATFalso& e) { e.falhas.clear(); });
}

std::vector<TFalha> TSATFalso::Falhas() const { return Estado().falhas; }

std::vector<TChamada> TSATFalso::Chamadas() const { return Estado().chamadas; }

void TSATFalso::LimparChamadas()
{
    Alterar([](TEstadoSATFalso& e) { e.chamadas.clear(); });
}

std::optional<std::string> TSATFalso::RespostaGuardada(int sessao) const { return Estado().Resposta(sessao); }

void TSATFalso::GuardarResposta(int sessao, const std::string& resposta)
{
    Alterar([&](TEstadoSATFalso& e) { e.GuardarResposta(sessao, resposta); });
}

void TSATFalso::DefinirEtiqueta(const std::string& etiqueta)
{
    Alterar([&](TEstadoSATFalso& e) { e.etiqueta = etiqueta; });
}

std::vector<TRespostaDada> TSATFalso::RespostasDadas() const { return LerRespostasDadas(m_arquivo); }

std::string TSATFalso::ChaveUltimaVenda() const { return Estado().ultimaVendaChave; }

std::string TSATFalso::XmlUltimaVenda() const { return Estado().ultimaVendaXml; }

int TSATFalso::ProximoCFe() const { return Estado().proximoCFe; }

std::string TSATFalso::TextoDoArquivo() const
{
    std::string texto;
    std::FILE* f = std::fopen(m_arquivo.c_str(), "rb");
    if (!f)
        return texto;
    char bloco[65536];
    std::size_t n = 0;
    // Appends by count, so zero bytes inside the file survive; a missing file gives an empty text,
    // the same as an empty file.
    while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0)
        texto.append(bloco, n);
    std::fclose(f);
    return texto;
}

std::optional<std::string> TSATFalso::Executar(const TArgumentosSAT& chamada)
{
    TArquivoEstado a(m_arquivo);
    // The state is changed in place while the answer is worked out. Gravar must follow even when
    // there is no answer, since a lost reply may still have made a sale.
    std::optional<std::string> r = TDispositivoSATFalso::Executar(a.Abrir(), chamada);
    a.Gravar();
    return r;
}

namespace {

// One method and how to fill a call from named parameters: textos and inteiros list names in the
// order of the call's two argument lists, and temAtivacao tells whether an activation code goes
// along.
struct TMetodoMFe {
    const char* metodo;
    const char* funcao;
    bool temAtivacao;
    std::vector<const char*> textos;
    std::vector<const char*> inteiros;
};

// Texts and integers are listed apart, so their order relative to each other is not recorded:
// AtivarMFe gives textos {CNPJ} and inteiros {subComando, cUF}.
const TMetodoMFe kMetodos[] = {
    {"AssociarAssinatura", "AssociarAssinatura", true, {"cnpjValue", "assinaturaCNPJs"}, {}},
    {"AtivarMFe", "AtivarSAT", true, {"CNPJ"}, {"subComando", "cUF"}},
    {"AtualizarSoftwareMFe", "AtualizarSoftwareSAT", true, {}, {}},
    {"BloquearMFe", "BloquearSAT", true, {}, {}},
    {"CancelarUltimaVenda", "CancelarUltimaVenda", true, {"chave", "dadosCancelamento"}, {}},
    {"ComunicarCertificadoICPBRASIL", "ComunicarCertificadoICPBRASIL", true, {"certificado"}, {}},
    {"ConfigurarInterfaceDeRedeMFE", "ConfigurarInterfaceDeRede", true, {"dadosConfiguracao"}, {}},
    {"ConsultarNumeroSessao", "ConsultarNumeroSessao", true, {}, {"cNumeroDeSessao"}},
    {"ConsultarMFe", "ConsultarSAT", false, {}, {}},
    {"ConsultarStatusOperacional", "ConsultarStatusOperacional", true, {}, {}},
    {"DesbloquearMFe", "DesbloquearSAT", true, {}, {}},
    {"EnviarDadosVenda", "EnviarDadosVenda", true, {"dadosVenda"}, {}},
    {"ExtrairLogs", "ExtrairLogs", true, {}, {}},
    {"TesteFimAFim", "TesteFimAFim", true, {"dadosVenda"}, {}},
    {"TrocarCodigoDeAtivacao", "TrocarCodigoDeAtivacao", true, {"novoCodigo", "confNovoCodigo"}, {"opcao"}},
};

// strtol reads the leading digits and stops, so "35x" gives 35, and a text without digits gives 0,
// the same as a missing name.
int Inteiro(const std::map<std::string, std::string>& p, const char* nome)
{
    const auto it = p.find(nome);
    return it == p.end() ? 0 : int(std::strtol(it->second.c_str(), nullptr, 10));
}

// The pointer belongs to the string in the map, so it is good only while that entry lives
// unchanged; nullptr tells a missing parameter from an empty one.
const char* Texto(const std::map<std::string, std::string>& p, const char* nome)
{
    const auto it = p.find(nome);
    return it == p.end() ? nullptr : it->second.c_str();
}

}  // namespace

std::optional<std::string> TSATFalso::ExecutarMetodoMFe(const std::string& metodo,
                                                        const std::map<std::string, std::string>& parametros)
{
    for (const TMetodoMFe& m : kMetodos) {
        if (metodo != m.metodo && metodo != m.funcao)
            continue;
        TArgumentosSAT a;
        a.funcao = m.funcao;
        a.sessao = Inteiro(parametros, "numeroSessao");
        a.temAtivacao = m.temAtivacao;
        a.ativacao = m.temAtivacao ? Texto(parametros, "codigoDeAtivacao") : nullptr;
        for (const char* nome : m.textos)
            a.textos.push_back(Texto(parametros, nome));
        for (const char* nome : m.inteiros)
            a.inteiros.push_back(Inteiro(parametros, nome));
        // The pointers in a still point into parametros, which the caller keeps alive until this
        // returns.
        return Executar(a);
    }
    throw std::invalid_argument("SAT falso: método desconhecido: " + metodo);
}

}  // namespace satfalso
