import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SidebarChatLayout } from "./SidebarChatLayout";
import { UserDetailScreen } from "./UserDetailScreen";

afterEach(cleanup);

describe("SidebarChatLayout", () => {
  it("renders the sidebar then the chat as siblings, without a wrapper", () => {
    const { container } = render(
      <SidebarChatLayout sidebar={<nav data-testid="side" />} chat={<main data-testid="chat" />} open={false} onOpenChange={() => {}} />,
    );
    expect([...container.children].map((c) => c.getAttribute("data-testid"))).toEqual(["side", "chat"]);
  });
});

describe("UserDetailScreen", () => {
  it("shows the id and goes back", () => {
    const back = vi.spyOn(window.history, "back").mockImplementation(() => undefined);
    render(<UserDetailScreen id="abc" />);
    expect(screen.getByText("User ID: abc")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Go Home" }));
    expect(back).toHaveBeenCalledTimes(1);
  });

  it("renders nothing without an id", () => {
    const { container } = render(<UserDetailScreen id="" />);
    expect(container.innerHTML).toBe("");
  });
});
