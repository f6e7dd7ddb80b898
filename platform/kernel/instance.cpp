/*
 * Builds the tree from the top down: create_root() makes the single top instance, add_child()
 * hangs others below it, and each parent owns its children, so reset_root() destroys the whole
 * tree.
 */
#include "instance.hpp"

#include "report/report.hpp"

namespace kernel {

instance::instance(std::string_view name, std::string_view unit, instance* parent)
    : name_(name), unit_(unit), parent_(parent) {}

std::string instance::path() const {
  if (parent_ == nullptr) return "/" + name_;
  return parent_->path() + "/" + name_;
}

instance& instance::add_child(std::string_view name, std::string_view unit) {
  // The vector holds pointers, so references returned earlier stay valid when it grows.
  children_.push_back(std::make_unique<instance>(name, unit, this));
  return *children_.back();
}

instance* instance::find_child(std::string_view name) const {
  // Adding does not check for duplicate names; the oldest match wins.
  for (const auto& c : children_)
    if (c->name() == name) return c.get();
  return nullptr;
}

namespace {
std::unique_ptr<instance> g_root;
}  // namespace

instance& create_root(std::string_view name, std::string_view unit) {
  if (g_root) report::fatal("the design has a top instance already");
  g_root = std::make_unique<instance>(name, unit, nullptr);
  return *g_root;
}

instance* root() { return g_root.get(); }

void detail::reset_root() { g_root.reset(); }

}  // namespace kernel
