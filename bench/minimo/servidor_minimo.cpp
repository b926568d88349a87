// The reference for the page benchmarks: a bare libmicrohttpd server (the
// bridge's library) with one page and one echo, nothing else. Prints its
// address and serves until stdin closes.
#include <microhttpd.h>

#include <cstdio>
#include <cstring>

namespace {

char kPagina[] =
    "<!doctype html><meta charset=utf-8><title>mínimo</title><div id=root>listo</div>";
char kEco[] = "5.5";

MHD_Result atender(void*, MHD_Connection* c, const char* url, const char*, const char*, const char*,
                   std::size_t* n, void** cc) {
  if (!*cc) {
    *cc = c;
    return MHD_YES;
  }
  if (*n) {
    *n = 0;
    return MHD_YES;
  }
  const bool pagina = std::strcmp(url, "/") == 0;
  char* cuerpo = pagina ? kPagina : kEco;
  MHD_Response* r = MHD_create_response_from_buffer(std::strlen(cuerpo), cuerpo, MHD_RESPMEM_PERSISTENT);
  MHD_add_response_header(r, "Content-Type", pagina ? "text/html; charset=utf-8" : "application/json");
  const MHD_Result ok = MHD_queue_response(c, 200, r);
  MHD_destroy_response(r);
  return ok;
}

}  // namespace

int main() {
  MHD_Daemon* d = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &atender, nullptr,
                                   MHD_OPTION_END);
  if (!d) return 1;
  std::printf("http://127.0.0.1:%u\n", MHD_get_daemon_info(d, MHD_DAEMON_INFO_BIND_PORT)->port);
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  MHD_stop_daemon(d);
}
