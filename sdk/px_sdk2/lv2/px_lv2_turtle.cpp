/*
 * Builds the Turtle text of a bundle as strings and leaves the writing of files to the caller.
 * manifestTurtle() lists the exported modules and points to their description files;
 * moduleTurtle() describes one module, with writePort() adding each port. Both take the plug-in
 * URI from pluginUri(), so the manifest and the descriptions name the same subject.
 */
#include "px_lv2_turtle.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "px_codes.h"

namespace px_lv2 {
namespace {

constexpr const char* kPrefixes =
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A Turtle string: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// A decimal Turtle reads as the same float (an integer-looking one gets ".0").
std::string number(float value) {
    char text[32];
    // Nine significant digits are enough to read back the same float: 0.1f gives "0.100000001". 1
    // prints as "1" and gets ".0" below, while "1e+10" already has an exponent and stays. The
    // value must be finite, as infinity and NaN have no decimal form.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

// Each optional property begins with the " ;" that ends the one before it, so any of them can be
// left out without breaking the syntax. `index` is the position in module.ports, the same number
// Instance::connect() receives.
void writePort(std::ostream& out, const Port& port, size_t index) {
    out << "        a " << (port.direction == DR_OUT ? "lv2:OutputPort" : "lv2:InputPort") << " , "
        << (port.kind == PortKind::kAudio ? "lv2:AudioPort" : "lv2:ControlPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(port.name.empty() ? port.symbol : port.name);
    switch (port.datatype) {
    case DT_BOOL:
        out << " ;\n        lv2:portProperty lv2:toggled";
        break;
    case DT_INT:
        out << " ;\n        lv2:portProperty lv2:integer";
        break;
    case DT_ENUM:
        out << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
        break;
    default:
        break;
    }
    const auto bound = [&](const char* property, const std::optional<float>& value) {
        // An absent bound is left out, and so is one that is infinite or NaN, which number()
        // cannot write.
        if (value && std::isfinite(*value)) {
            out << " ;\n        " << property << ' ' << number(*value);
        }
    };
    bound("lv2:default", port.default_value);
    bound("lv2:minimum", port.minimum);
    bound("lv2:maximum", port.maximum);
    for (const ScalePoint& point : port.scale_points) {
        out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(point.label) << " ; rdf:value "
            << number(static_cast<float>(point.value)) << " ]";
    }
    out << '\n';
}

}  // namespace

// Used both for the link in the manifest and for naming the written file, so the two agree.
std::string descriptionFile(const ExportedModule& module) { return module.slug + ".ttl"; }

std::string manifestTurtle(const Registry& registry, const std::string& uri_base,
                           const std::string& binary) {
    std::ostringstream out;
    out << kPrefixes;
    for (const ExportedModule& module : registry.exported) {
        out << '<' << pluginUri(uri_base, module) << ">\n"
            << "    a lv2:Plugin ;\n"
            << "    lv2:binary <" << binary << "> ;\n"
            << "    rdfs:seeAlso <" << descriptionFile(module) << "> .\n\n";
    }
    return out.str();
}

std::string moduleTurtle(const ExportedModule& module, const std::string& uri_base) {
    std::ostringstream out;
    out << kPrefixes << '<' << pluginUri(uri_base, module) << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    doap:name " << quoted(module.name) << " ;\n";
    if (!module.about.empty()) {
        out << "    rdfs:comment " << quoted(module.about) << " ;\n";
    }
    // run() is real-time safe; the host's largest block, when it tells it, becomes the
    // module's block size.
    out << "    lv2:optionalFeature lv2:hardRTCapable , bufsz:boundedBlockLength , "
           "opts:options , urid:map ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength";
    for (size_t i = 0; i < module.ports.size(); ++i) {
        // With two ports the output runs "lv2:port [", port 0, "] , [", port 1, "] .". Each pass
        // closes the bracket of the port before it, and the line after the loop closes the last
        // one or, without ports, just ends the statement.
        out << (i == 0 ? " ;\n    lv2:port [\n" : "    ] , [\n");
        writePort(out, module.ports[i], i);
    }
    out << (module.ports.empty() ? " .\n" : "    ] .\n");
    return out.str();
}

}  // namespace px_lv2
