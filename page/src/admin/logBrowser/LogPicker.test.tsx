import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, expect, test, vi } from "vitest";
import { LogPicker } from "./LogPicker";

afterEach(cleanup);

const options = [
  { value: "", label: "All users" },
  { value: "k1", label: "max" },
];

test("the list opens from its button; Escape, a press outside and a choice close it", async () => {
  const onChange = vi.fn();
  const user = userEvent.setup();
  render(
    <div>
      <LogPicker label="User" value="" options={options} placeholder="All users" onChange={onChange} />
      <p>elsewhere</p>
    </div>,
  );
  const button = screen.getByRole("button", { name: "User" });
  await user.click(button);
  expect(screen.getByRole("listbox")).toBeTruthy();
  await user.keyboard("{Escape}");
  expect(screen.queryByRole("listbox")).toBeNull();

  await user.click(button);
  await user.click(screen.getByText("elsewhere"));
  expect(screen.queryByRole("listbox")).toBeNull();

  await user.click(button);
  await user.click(button);
  expect(screen.queryByRole("listbox")).toBeNull();

  await user.click(button);
  await user.click(screen.getByRole("button", { name: "max" }));
  expect(onChange).toHaveBeenCalledWith("k1");
  expect(screen.queryByRole("listbox")).toBeNull();
});
