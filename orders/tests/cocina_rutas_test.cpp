// The routing of a kitchen round: which station each line goes to, how
// lines share a printer, the own-ticket split and the coordination lists.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orders/cocina/rutas_comanda.h"
#include "orders/tests/cocina_entorno.h"

namespace tarvo::orders {
namespace {

using ListaEstaciones = std::vector<EstacionImpresion>;

// One job as "station/sub-area: lines [other lines @ area] {other labels}".
std::string resumen(const std::vector<TrabajoComanda>& trabajos) {
  std::vector<std::string> r;
  for (const auto& t : trabajos) {
    std::vector<std::string> items, otros;
    for (const auto& i : t.Items) items.push_back(i.nombre);
    for (const auto& o : t.ItemsOtros) otros.push_back(o.Item.nombre + "@" + o.AreaEtiqueta);
    // Doubled braces print as literal ones, so the innermost pair of the last group is the
    // placeholder. A job without sub-area or neighbours reads "e1/: A [] {}".
    r.push_back(fmt::format("{}/{}: {} [{}] {{{}}}", t.Estacion.ID, t.SubAreaNombre, fmt::join(items, ","),
                            fmt::join(otros, ","), fmt::join(t.OtrasEstaciones, ",")));
  }
  return fmt::format("{}", fmt::join(r, " ; "));
}

class RutasComanda : public pruebas::EntornoCocina {
 protected:
  // Flattening the whole result lets one comparison check the order of the jobs, the order of the
  // lines inside each and what each ticket says about the others.
  std::string rutear(const std::vector<pos::ItemCarrito>& lineas, const ListaEstaciones& estaciones) {
    return resumen(prepararTrabajosComanda(app, lineas, estaciones));
  }
};

// The printer names differ in case and a leading blank but give one key, so all three lines form
// one group. It holds two own-ticket categories and is split in two. Brownie's category has no
// ticket of its own, so it goes on the first one, Pizzas, although its station is est_cocina. The
// second ticket still lists it as Brownie@POSTRES, while the braces name only categories that have
// a ticket.
TEST_F(RutasComanda, DosEstacionesEnUnaImpresoraConTicketsPropios) {
  categoria("cp", "Pizzas", "est_pizza", true);
  categoria("cb", "Hamburguesas", "est_cocina", true);
  categoria("cd", " Postres ", "est_cocina", false);
  producto("p1", "Margarita", "cp");
  producto("p2", "Clásica", "cb");
  producto("p3", "Brownie", "cd");
  const ListaEstaciones estaciones{est("est_cocina", "Cocina", "Cocina-80", true),
                                   est("est_pizza", "Pizza", " COCINA-80")};
  auto t = prepararTrabajosComanda(app, {linea("p1", "Margarita"), linea("p2", "Clásica"), linea("p3", "Brownie")},
                                   estaciones);
  EXPECT_EQ(resumen(t),
            "est_pizza/Pizzas: Margarita,Brownie [Clásica@HAMBURGUESAS] {HAMBURGUESAS} ; "
            "est_cocina/Hamburguesas: Clásica [Margarita@PIZZAS,Brownie@POSTRES] {PIZZAS}");
  // The catalogue's category name, trimmed, on every routed line.
  ASSERT_EQ(t.size(), 2u);
  // The catalogue holds " Postres " and the line arrived with no category, so this checks both the
  // fill-in and the trimming.
  EXPECT_EQ(t[0].Items[1].categoria_nombre, "Postres");
}

TEST_F(RutasComanda, SinEstacionesOSinLineasNoHayTrabajos) {
  producto("p1", "Arepa", "");
  // With no stations there is no principal to fall back on, so the line yields no job at all.
  EXPECT_TRUE(prepararTrabajosComanda(app, {linea("p1")}, {}).empty());
  EXPECT_TRUE(prepararTrabajosComanda(app, {}, {est("c", "Cocina", "cocina", true)}).empty());
}

TEST_F(RutasComanda, QueLineaVaADondeYConQueCategoria) {
  // Of these four target stations just est_barra can print: est_pausada is inactive, est_sinpapel
  // has a blank printer name and est_borrada is missing from the list. Lines for the other three
  // fall back to the principal, est_cocina.
  categoria("cb", "Bebidas", "est_barra", false);
  categoria("cz", "Pausa", "est_pausada", false);
  categoria("cs", "Sin papel", "est_sinpapel", false);
  categoria("cx", "Borrada", "est_borrada", false);
  producto("cafe", "Café", "cb", "", "POS-7", "7591234");
  producto("jugo", "Jugo", "cz");
  producto("te", "Té", "cs");
  producto("agua", "Agua", "cx");
  producto("ron", "Ron", "cz", "est_barra");  // the product's own station wins
  // The category is given by name here, and it must lead to est_barra just as the id "cb" does.
  productoConCategoriaPorNombre("cola", "PIÑA COLADA", "Bebidas");
  const ListaEstaciones estaciones{est("est_cocina", "Cocina", "cocina", true), est("est_barra", "Barra", "barra"),
                              est("est_pausada", "Patio", "patio", false, "windows", false),
                              est("est_sinpapel", "Terraza", "  ")};
  // The expected category is the catalogue's, even when the line goes to a fallback station or to
  // the product's own. "Vieja", brought by the line, is replaced by "Bebidas" for a known product
  // and cleared for an unknown one. An id that matches nothing does not end the search: "nada" is
  // still found through the name "café".
  struct {
    const char* caso;
    pos::ItemCarrito linea;
    std::string estacion, categoria;
  } casos[] = {
      {"por id", linea("cafe", "x", "Vieja"), "est_barra", "Bebidas"},
      {"por id_pos", linea("POS-7"), "est_barra", "Bebidas"},
      {"por código de barras", linea("7591234"), "est_barra", "Bebidas"},
      {"por nombre, sin id", linea("", "  CAFÉ "), "est_barra", "Bebidas"},
      {"por nombre no ASCII", linea("", "piña colada"), "est_barra", "Bebidas"},
      {"por nombre con id desconocido", linea("nada", "café"), "est_barra", "Bebidas"},
      {"estación pausada", linea("jugo"), "est_cocina", "Pausa"},
      {"estación sin impresora", linea("te"), "est_cocina", "Sin papel"},
      {"estación borrada", linea("agua"), "est_cocina", "Borrada"},
      {"la del producto", linea("ron"), "est_barra", "Pausa"},
      {"producto desconocido", linea("otro", "Otro", "Vieja"), "est_cocina", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    auto t = prepararTrabajosComanda(app, {c.linea}, estaciones);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Estacion.ID, c.estacion);
    EXPECT_EQ(t[0].Items[0].categoria_nombre, c.categoria);
    // A round with one line has no neighbours, so nothing may be listed as being prepared
    // elsewhere.
    EXPECT_TRUE(t[0].ItemsOtros.empty());
    EXPECT_TRUE(t[0].OtrasEstaciones.empty());
  }
}

TEST_F(RutasComanda, LaImpresoraDeLaPrincipalCaeEnLosAjustes) {
  categoria("cb", "Bebidas", "est_barra", false);
  producto("p1", "Arepa", "");
  producto("p2", "Cerveza", "cb");
  // The principal's group key falls back along the chain; a station sharing
  // the key joins it, and the empty key is a group of its own.
  const ListaEstaciones estaciones{est("est_cocina", "Cocina", "", true), est("est_barra", "Barra", "RECIBO")};
  // Traced by key: first the principal uses "cocina" and the bar "recibo", giving two jobs. With
  // no kitchen printer, " Recibo " becomes "recibo", equal to the bar's key, and both lines share
  // one ticket. With both settings empty the principal's key is "", which differs from "recibo",
  // so there are two jobs again. Arepa has no category, so its area label is the station's name,
  // COCINA.
  struct {
    const char *cocina, *recibo, *esperado;
  } casos[] = {
      {"cocina", "recibo",
       "est_cocina/: Arepa [Cerveza@BEBIDAS] {BARRA} ; est_barra/: Cerveza [Arepa@COCINA] {COCINA}"},
      {"", " Recibo ", "est_cocina/: Arepa,Cerveza [] {}"},
      {"", "", "est_cocina/: Arepa [Cerveza@BEBIDAS] {BARRA} ; est_barra/: Cerveza [Arepa@COCINA] {COCINA}"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado);
    // The station list stays the same between cases, so the change in grouping can come just from
    // the settings row, which has to be read again on each call.
    sql("UPDATE Configuracion_Local SET impresora_cocina = ?, impresora_recibo = ? WHERE id = 1", {c.cocina, c.recibo});
    EXPECT_EQ(rutear({linea("p1", "Arepa"), linea("p2", "Cerveza")}, estaciones), c.esperado);
  }
}

TEST_F(RutasComanda, UnaImpresoraEnDistintaLetraEsUnaSalidaYDosPantallasNo) {
  categoria("c1", "Uno", "est_a", false);
  categoria("c2", "Dos", "est_b", false);
  producto("p1", "A", "c1");
  producto("p2", "B", "c2");
  // Neither line belongs to est_p, and a station without lines yields no job, so the principal is
  // absent from both results.
  const std::vector<pos::ItemCarrito> ronda{linea("p1", "A"), linea("p2", "B")};
  // "Impresora1 " and "impresora1" are one output, and the joint ticket carries the station of the
  // round's first line, est_a.
  EXPECT_EQ(rutear(ronda, {est("est_p", "P", "p", true), est("est_a", "Alfa", "Impresora1 "),
                           est("est_b", "Beta", "impresora1")}),
            "est_a/: A,B [] {}");
  // Here the two names still differ once case and blanks are ignored, so each station keeps its
  // ticket and lists the other's line.
  EXPECT_EQ(rutear(ronda, {est("est_p", "P", "p", true), est("est_a", "Alfa", "pantalla:sala", false, "pantalla"),
                           est("est_b", "Beta", "PantallaBar")}),
            "est_a/: A [B@DOS] {BETA} ; est_b/: B [A@UNO] {ALFA}");
}

TEST_F(RutasComanda, TicketsPropiosSoloConDosCategoriasOMas) {
  // An empty station id sends all three categories to the principal, which leaves the own-ticket
  // flag as the only reason to split.
  categoria("c1", "Parrilla", "", true);
  categoria("c2", "Frituras", "", true);
  categoria("c3", "Ensaladas", "", false);
  producto("p1", "Lomo", "c1");
  producto("p2", "Papas", "c2");
  producto("p3", "César", "c3");
  const ListaEstaciones estaciones{est("est_c", "Cocina", "cocina", true)};
  // Parrilla is the only own-ticket category in this round, so there is one ticket, without
  // sub-area and in the order of the lines.
  EXPECT_EQ(rutear({linea("p3", "César"), linea("p1", "Lomo")}, estaciones), "est_c/: César,Lomo [] {}");
  // Two own-ticket categories split the round in order of first appearance, Frituras before
  // Parrilla. César opens the round but is added to the first ticket after that ticket's own
  // lines. The two Papas stay separate lines in both lists, while the label FRITURAS appears once.
  EXPECT_EQ(rutear({linea("p3", "César"), linea("p2", "Papas"), linea("p1", "Lomo"), linea("p2", "Papas")},
                   estaciones),
            "est_c/Frituras: Papas,Papas,César [Lomo@PARRILLA] {PARRILLA} ; "
            "est_c/Parrilla: Lomo [Papas@FRITURAS,Papas@FRITURAS,César@ENSALADAS] {FRITURAS}");
}

TEST_F(RutasComanda, EtiquetasSinRepetirNiVaciasYEnMayusculas) {
  // With the category names empty, each line's area label comes from its station's name, trimmed
  // and in capitals.
  categoria("c1", "", "est_a", false);
  categoria("c2", "", "est_b", false);
  categoria("c3", "", "est_c", false);
  producto("p1", "A", "c1");
  producto("p2", "B", "c2");
  producto("p3", "C", "c3");
  // Two stations with one label, one with none, one with the principal's.
  const ListaEstaciones estaciones{est("est_p", " Almacén ", "p", true), est("est_a", "almacén", "a"),
                              est("est_b", "  ", "b"), est("est_c", "Barra", "c")};
  // est_b has a blank name, so its line shows as "B@" and adds no label to the braces. est_a and
  // est_p both read ALMACÉN: est_b lists it once, and neither of the two lists the other, because
  // a ticket leaves out its own label. Product "x" is unknown and goes to the principal, whose job
  // comes last because its line does.
  EXPECT_EQ(rutear({linea("p1", "A"), linea("p2", "B"), linea("p3", "C"), linea("x", "X")}, estaciones),
            "est_a/: A [B@,C@BARRA,X@ALMACÉN] {BARRA} ; "
            "est_b/: B [A@ALMACÉN,C@BARRA,X@ALMACÉN] {ALMACÉN,BARRA} ; "
            "est_c/: C [A@ALMACÉN,B@,X@ALMACÉN] {ALMACÉN} ; "
            "est_p/: X [A@ALMACÉN,B@,C@BARRA] {BARRA}");
}

TEST_F(RutasComanda, LaPrincipalEsLaUltimaMarcadaOLaPrimera) {
  // A product with neither category nor station can only go to the principal, so the job's station
  // shows which one was chosen.
  producto("p1", "A", "");
  EXPECT_EQ(rutear({linea("p1", "A")}, {est("e1", "Uno", "x", true), est("e2", "Dos", "y", true)}), "e2/: A [] {}");
  EXPECT_EQ(rutear({linea("p1", "A")}, {est("e1", "Uno", "x"), est("e2", "Dos", "y")}), "e1/: A [] {}");
}

// Keys that two rows share resolve as the last row of a read of the whole
// catalogue: the later product, and a category named by another's id.
TEST_F(RutasComanda, ClavesCompartidasLasResuelveLaUltimaFila) {
  // The key "k1" is both the id of Postres and the name of k2 and k3. The later k3 takes it, so
  // torta goes to est_barra with category "k1" instead of est_cocina with "Postres".
  categoria("k2", "k1", "est_patio", false);
  categoria("k1", "Postres", "est_cocina", false);
  categoria("k3", "k1", "est_barra", false);
  categoria("cb", "Bebidas", "est_barra", false);
  producto("X1", "Viejo", "cb");
  // X1 is Viejo's id and this product's barcode. Ids get no priority over barcodes, so the later
  // row wins and the line goes to est_patio.
  producto("nuevo", "Nuevo", "", "est_patio", "", "X1");
  producto("torta", "Torta", "k1");
  producto("gemelo-a", "Gemelo", "", "est_patio");
  producto("gemelo-b", "gemelo", "cb");
  const ListaEstaciones estaciones{est("est_cocina", "Cocina", "cocina", true), est("est_barra", "Barra", "barra"),
                                   est("est_patio", "Patio", "patio")};
  EXPECT_EQ(rutear({linea("X1", "Nuevo")}, estaciones), "est_patio/: Nuevo [] {}");
  auto t = prepararTrabajosComanda(app, {linea("torta", "Torta")}, estaciones);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Estacion.ID, "est_barra");
  EXPECT_EQ(t[0].Items[0].categoria_nombre, "k1");
  // The two names are equal once case is ignored; gemelo-b is the later row and reaches est_barra
  // through its category.
  EXPECT_EQ(rutear({linea("", "GEMELO")}, estaciones), "est_barra/: GEMELO [] {}");
}

// A line that carries only its name finds the product whatever the case,
// accents, alphabet or surrounding blanks, the later row first; a name with
// too many forms to look up one by one is still found.
TEST_F(RutasComanda, UnaLineaConSoloNombreLaEncuentraEnCualquierForma) {
  // Where two rows share a name, the earlier is at est_patio and the later at est_barra, so the
  // station shows which row was taken. The tab at the end has to be trimmed like a space.
  producto("a1", " CAFÉ CON LECHE\t", "", "est_patio");
  producto("a2", "café con leche", "", "est_barra");
  producto("b1", "İNDIO", "", "est_patio");
  producto("c1", "ΚΑΦΕ", "", "est_barra");
  producto("d1", "ЧАЙ", "", "est_patio");
  producto("e1", "DIVINIDAD INFINITA ÑAME", "", "est_barra");
  producto("f1", "Tarta", "", "est_patio");
  producto("f2", "TARTA ", "", "est_barra");
  // No product here belongs to est_cocina, so a name that is not found shows up there, as "Té
  // frío" is expected to.
  const ListaEstaciones estaciones{est("est_cocina", "Cocina", "cocina", true), est("est_barra", "Barra", "barra"),
                                   est("est_patio", "Patio", "patio")};
  const std::pair<const char*, const char*> casos[] = {
      {"Café con leche", "est_barra"}, {"  CAFÉ CON LECHE", "est_barra"}, {"indio", "est_patio"},
      {"Indio", "est_patio"},          {"καφε", "est_barra"},             {"Καφε", "est_barra"},
      {"чай", "est_patio"},            {"Чай", "est_patio"},              {"divinidad infinita ñame", "est_barra"},
      {"tarta", "est_barra"},          {"Té frío", "est_cocina"},
  };
  for (const auto& [nombre, estacion] : casos) {
    SCOPED_TRACE(nombre);
    // The ticket shows the name as the line brought it, leading blanks included, not the
    // catalogue's spelling.
    EXPECT_EQ(rutear({linea("", nombre)}, estaciones), std::string(estacion) + "/: " + nombre + " [] {}");
  }
}

TEST_F(RutasComanda, SinCatalogoTodoALaPrincipal) {
  categoria("cb", "Bebidas", "est_barra", false);
  producto("p1", "Cerveza", "cb");
  // Renaming the table makes the product lookup fail. The line must still produce a ticket, at the
  // principal because its category can no longer be reached.
  sql("ALTER TABLE Productos RENAME TO Productos_Fuera");
  EXPECT_EQ(rutear({linea("p1", "Cerveza", "Vieja")},
                   {est("est_cocina", "Cocina", "cocina", true), est("est_barra", "Barra", "barra")}),
            "est_cocina/: Cerveza [] {}");
}

}  // namespace
}  // namespace tarvo::orders
