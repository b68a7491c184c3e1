#include "SATFalso.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace satfalso {

std::string CaminhoBiblioteca() { return SAT_FALSO_BIBLIOTECA; }
std::string CaminhoBibliotecaSemLogs() { return SAT_FALSO_BIBLIOTECA_SEM_LOGS; }

namespace {

std::string NovoArquivoTemporario()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string modelo = std::string(tmp && *tmp ? tmp : "/tmp") + "/sat-falso-XXXXXX";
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
    std::remove(m_arquivo.c_str());
    std::remove((m_arquivo + ".trava").c_str());
}

void TSATFalso::Exportar() const { ::setenv(kVariavelEstado, m_arquivo.c_str(), 1); }

void TSATFalso::Reiniciar() { TArquivoEstado::Escrever(m_arquivo, TEstadoSATFalso()); }

TEstadoSATFalso TSATFalso::Estado() const { return TArquivoEstado::Ler(m_arquivo); }

void TSATFalso::Alterar(const std::function<void(TEstadoSATFalso&)>& mudanca)
{
    TArquivoEstado a(m_arquivo);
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
    while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0)
        texto.append(bloco, n);
    std::fclose(f);
    return texto;
}

}  // namespace satfalso
