#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Types.h"

// A named object that owns the components created with it as owner. Create owned components
// with `new T(owner)`: the owner deletes them, last created first, when it is destroyed.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int index) const {
    assert(index >= 0 && index < ComponentCount() && "a component index past the owned ones");
    return FComponents[std::size_t(index)].get();
  }
  // The owned component with that name, or nullptr.
  TComponent* FindComponent(std::string_view name) const;
  // Deletes every owned component, last created first.
  void DestroyComponents();

 private:
  TComponent* FOwner;
  std::string FName;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};
